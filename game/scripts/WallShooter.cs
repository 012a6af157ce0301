using System.Collections.Generic;
using TavixEngine;

// Punishes a character who keeps hitting targets: each character's hits
// (half a hit for half-value targets) decay by one a 3 s, and at 3 a shot
// from the pool flies from a wall place chosen by the target's name to where
// the character was. While a character's shot flies (until it starts
// fading) that character earns no other. Main thread.
public class WallShooter : MonoBehaviour
{
    const float kShotAt = 3f;
    const float kDecaySeconds = 3f;
    const float kShotDepth = 1f;
    const float kTargetOffset = 5f;
    const float kWall = 10f;
    const float kBurstScale = 0.7f;
    const float kBurstSeconds = 0.3f;

    public float hitsFirst;
    public float hitsSecond;
    public GameObject burstPrefab;
    public GameObject shotPrefab;
    public int poolSize;
    public int nextId;
    public List<int> freeIds;
    public Dictionary<int, GameObject> shots;
    public bool shotActiveSecond;
    public bool shotActiveFirst;

    // From a target's name to its place index; made on first use, shared.
    static Dictionary<string, int> s_Places;

    static Dictionary<string, int> Places
    {
        get
        {
            if (s_Places == null)
            {
                s_Places = new Dictionary<string, int>();
                for (int i = 0; i < GameTexts.shotPlaceNames.Length; ++i)
                    s_Places[GameTexts.shotPlaceNames[i]] = i;
            }
            return s_Places;
        }
    }

    void Start()
    {
        SetUpPool();
    }

    public void SetUpPool()
    {
        freeIds = new List<int>(poolSize);
        shots = new Dictionary<int, GameObject>(poolSize);
        GrowPool();
    }

    public void GrowPool()
    {
        for (int id = nextId; id < nextId + poolSize; ++id)
        {
            if (shots.ContainsKey(id))
                continue;
            GameObject shot = Instantiate(shotPrefab);
            shot.SetActive(false);
            freeIds.Add(id);
            shots.Add(id, shot);
        }
        nextId += poolSize;
    }

    public GameObject TakeShot(out int id)
    {
        if (freeIds.Count == 0)
            GrowPool();
        id = freeIds[0];
        freeIds.Remove(id);
        GameObject shot = shots[id];
        shot.SetActive(true);
        return shot;
    }

    public void ReturnShot(int id)
    {
        GameObject shot = shots[id];
        shot.SetActive(false);
        shot.transform.parent = transform;
        freeIds.Add(id);
    }

    public void RegisterHit(GameObject player, GameObject target)
    {
        string name = player.name;
        float value = target.name.Contains(GameTexts.halfValueMarker) ? 0.5f : 1f;
        if (name.Contains(GameTexts.firstPlayerMarker))
        {
            hitsFirst += value;
            if (hitsFirst >= kShotAt && !shotActiveFirst)
            {
                LaunchAt(target, GameTexts.redTag, player.transform.position);
                hitsFirst = 0f;
                shotActiveFirst = true;
            }
        }
        if (name.Contains(GameTexts.secondPlayerMarker))
        {
            hitsSecond += value;
            if (hitsSecond >= kShotAt && !shotActiveSecond)
            {
                LaunchAt(target, GameTexts.yellowKey, player.transform.position);
                hitsSecond = 0f;
                shotActiveSecond = true;
            }
        }
    }

    void Update()
    {
        if (hitsFirst > 0f)
            hitsFirst -= Time.deltaTime / kDecaySeconds;
        if (hitsSecond > 0f)
            hitsSecond -= Time.deltaTime / kDecaySeconds;
    }

    public void SpawnBurst(Vector3 at)
    {
        GameObject burst = Instantiate(burstPrefab);
        burst.transform.position = at;
        burst.transform.parent = transform;
        TweenComponent.SizeTo(burst, TweenComponent.MakeArgs(TweenKey.axisx, kBurstScale, TweenKey.axisy, kBurstScale,
                                                             TweenKey.axisz, 1f, TweenKey.duration, kBurstSeconds,
                                                             TweenKey.curve, GameTexts.easingName, TweenKey.realtime,
                                                             true));
    }

    // A shot of the colour key at the target's place, flying to the
    // character's position at; a target without a place launches from
    // wherever the pooled shot last was.
    public void LaunchAt(GameObject target, string colourKey, Vector3 at)
    {
        int id;
        GameObject shot = TakeShot(out id);
        shot.transform.parent = transform;
        WallShot wallShot = shot.GetComponent<WallShot>();
        wallShot.poolId = id;
        wallShot.colourKey = colourKey;
        int place;
        if (Places.TryGetValue(target.name, out place))
        {
            Vector3 t = target.transform.position;
            Vector3 start;
            float angle;
            switch (place)
            {
            case 0: start = new Vector3(at.x, t.y + kTargetOffset, kShotDepth); angle = 180f; break;
            case 1: start = new Vector3(at.x, kWall, kShotDepth); angle = 180f; break;
            case 2: start = new Vector3(at.x, t.y - kTargetOffset, kShotDepth); angle = 0f; break;
            case 3: start = new Vector3(at.x, -kWall, kShotDepth); angle = 0f; break;
            case 5: start = new Vector3(kWall, at.y, kShotDepth); angle = 90f; break;
            case 9: start = new Vector3(-kWall, at.y, kShotDepth); angle = -90f; break;
            default:
                if (place < 8)
                {
                    start = new Vector3(t.x + kTargetOffset, at.y, kShotDepth);
                    angle = 90f;
                }
                else
                {
                    start = new Vector3(t.x - kTargetOffset, at.y, kShotDepth);
                    angle = -90f;
                }
                break;
            }
            shot.transform.position = start;
            shot.transform.eulerAngles = new Vector3(0f, 0f, angle);
        }
        SpawnBurst(at);
        wallShot.Launch(at);
        Debug.Log(string.Format(GameTexts.logShotLaunched, id, shot.transform.position, at));
    }
}
