using System.Collections.Generic;
using TavixEngine;

// Inactive copies of one prefab, each known by an integer id, handed out
// and taken back; it grows by poolSize copies whenever none is free.
// Main thread.
public class ItemPool : MonoBehaviour
{
    public GameObject prefab;
    public int poolSize;
    public int nextId;
    public List<int> freeIds;
    public Dictionary<int, GameObject> objectsById;

    void Start()
    {
        freeIds = new List<int>(poolSize);
        objectsById = new Dictionary<int, GameObject>(poolSize);
        Grow();
    }

    public void Grow()
    {
        for (int id = nextId; id < nextId + poolSize; ++id)
        {
            if (objectsById.ContainsKey(id))
                continue;
            GameObject copy = Instantiate(prefab);
            copy.SetActive(false);
            freeIds.Add(id);
            objectsById.Add(id, copy);
        }
        nextId += poolSize;
    }

    public GameObject Take(out int id)
    {
        if (freeIds.Count == 0)
            Grow();
        id = freeIds[0];
        freeIds.RemoveAt(0);
        GameObject taken = objectsById[id];
        taken.SetActive(true);
        return taken;
    }

    public void Return(int id)
    {
        GameObject returned = objectsById[id];
        returned.SetActive(false);
        returned.transform.parent = transform;
        freeIds.Add(id);
    }
}
