// The player data set read back through the serialized-file reader: managers
// in their context slots, preload data where the loaders look, the first
// scene's hierarchy, references inside and across files, the files on disk.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameObject/TagManager.h"
#include "Runtime/Mesh/SpriteRenderer.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/PersistentManager/PreloadData.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Utilities/BundleInfo.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "tests/DataBuilder/DataSetReader.h"
#include "tests/Support/LogCapture.h"
#include "tools/DataBuilder/BuiltinResources.h"
#include "tools/DataBuilder/PlayerDataBuilder.h"
#include "tools/DataBuilder/PlayerDataContent.h"

namespace
{
// File name to file content, the form in which DataSetReader takes a whole data set without
// touching the disk.
typedef std::map<std::string, std::vector<uint8_t>> FileSet;

// Serializes every file the builder knows. It uses EXPECT because gtest's fatal assertions cannot
// be used in a function that returns a value. A file that fails is reported by name and still has
// an entry, so the caller goes on with whatever bytes were written.
FileSet WriteFiles(PlayerDataBuilder& builder)
{
    FileSet files;
    for (const std::string& name : builder.GetFileNames())
        EXPECT_TRUE(builder.WriteFile(name, files[name])) << name;
    return files;
}

// The builder is destroyed on return, so callers see only what reached the bytes. A test that also
// needs the builder's raw files has to keep a builder of its own.
FileSet BuildPlayerData(const PlayerDataBuilder::Options& options = PlayerDataBuilder::Options())
{
    PlayerDataBuilder builder(options);
    EXPECT_TRUE(PlayerData::AddPlayerData(builder));
    return WriteFiles(builder);
}

// Scans the first scene in file order and returns the first game object with this name, so the
// names looked up must be unique in the scene. Objects for which the typed lookup gives null are
// passed over. Null means that no object matched.
GameObject* FindGameObject(const DataSetReader& data, const char* name)
{
    SerializedFile* file = data.GetFile(PlayerData::kFirstSceneFile);
    for (const SerializedFile::ObjectInfo& info : file->GetObjects())
    {
        GameObject* gameObject = data.Find<GameObject>(PlayerData::kFirstSceneFile, info.pathID);
        if (gameObject != nullptr && std::string(gameObject->GetName()) == name)
            return gameObject;
    }
    return nullptr;
}
}

// The total and the five names together leave no room for an extra file. The tone bank is not
// counted here, since the builder keeps it among its raw files.
TEST(PlayerData, WritesTheFiveFilesThePlayerReads)
{
    FileSet files = BuildPlayerData();
    EXPECT_EQ(5u, files.size());
    for (const char* name : {PlayerData::kGlobalGameManagersFile, PlayerData::kGlobalGameManagersAssetsFile,
                             PlayerData::kFirstSceneFile, PlayerData::kFirstSharedAssetsFile,
                             PlayerData::kBuiltinResourcesFile})
        EXPECT_EQ(1u, files.count(name)) << name;
}

// The slot number fixes the identifier: slot 0 is stored under 1, which leaves 0 unused. The
// expected class of each slot comes from the running engine's manager context, so the test follows
// that table and needs no list of its own.
TEST(PlayerData, EveryManagerOfTheBuildSitsAtItsSlotPlusOne)
{
    DataSetReader data(BuildPlayerData());
    ASSERT_TRUE(data.AllOpened());
    SerializedFile* file = data.GetFile(PlayerData::kGlobalGameManagersFile);
    ASSERT_NE(nullptr, file);

    // Counts the slots that must be filled, for the comparison with the file's object total after
    // the loop.
    size_t expected = 0;
    for (int32_t slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        const ClassID classID = GetManagerContext().m_ManagerClassIDs[slot];
        const Object::RTTI* rtti = classID != kClassIDNone ? Object::ClassIDToRTTI(classID) : nullptr;
        // A slot with no class, an unregistered class or an abstract one cannot be instantiated,
        // so the file must leave its identifier empty and not fill it with something else.
        if (rtti == nullptr || rtti->isAbstract)
        {
            EXPECT_FALSE(file->HasObject(int64_t(slot) + 1)) << ManagerContext::GetSlotName(slot);
            continue;
        }
        ++expected;
        Object* manager = data.Find(PlayerData::kGlobalGameManagersFile, int64_t(slot) + 1);
        ASSERT_NE(nullptr, manager) << ManagerContext::GetSlotName(slot);
        EXPECT_EQ(classID, manager->GetClassID()) << ManagerContext::GetSlotName(slot);
    }
    // The loop has found every expected manager, so equal counts prove that the file holds no
    // other object.
    EXPECT_EQ(expected, file->GetObjects().size());

    // The managers start-up cannot do without.
    for (int32_t slot : {ManagerContext::kPlayerSettings, ManagerContext::kInputManager, ManagerContext::kBuildSettings,
                         ManagerContext::kGraphicsSettings, ManagerContext::kQualitySettings,
                         ManagerContext::kRuntimeInitializeOnLoadManager, ManagerContext::kTimeManager})
        EXPECT_TRUE(file->HasObject(int64_t(slot) + 1)) << ManagerContext::GetSlotName(slot);

    BuildSettings* build = data.Find<BuildSettings>(PlayerData::kGlobalGameManagersFile,
                                                    ManagerContext::kBuildSettings + 1);
    // These stop the test on failure because the lines after them dereference the pointer and
    // index the first scene.
    ASSERT_NE(nullptr, build);
    ASSERT_EQ(1u, build->scenes.size());
    EXPECT_EQ(PlayerData::kFirstScenePath, build->scenes[0]);
    EXPECT_EQ("5.3.2p4", build->m_Version);

    MonoManager* scripts = data.Find<MonoManager>(PlayerData::kGlobalGameManagersFile, ManagerContext::kMonoManager + 1);
    ASSERT_NE(nullptr, scripts);
    // Comparing vectors also fixes the order of the assemblies, not just their names.
    EXPECT_EQ((std::vector<std::string>{"TavixEngine.dll", "TavixEngine.UI.dll"}), scripts->m_AssemblyNames);
}

TEST(PlayerData, ScriptAssembliesAreCopiedIntoManaged)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("tavix_managed_" + std::to_string(getpid()));
    // Only the build folder is created, so the copy itself has to make data/Managed.
    fs::create_directories(root / "build");
    // The contents are plain text, which is enough because the copy does not need a loadable
    // assembly. TavixEngine.UI.dll gets no debug file or native image, so the first call already
    // covers an assembly without them.
    std::ofstream(root / "build" / "TavixEngine.dll") << "assembly bytes";
    std::ofstream(root / "build" / "TavixEngine.dll.mdb") << "debug bytes";
    std::ofstream(root / "build" / "TavixEngine.dll.so") << "native image bytes";
    std::ofstream(root / "build" / "TavixEngine.UI.dll") << "assembly bytes";
    EXPECT_TRUE(PlayerData::CopyScriptAssemblies((root / "build").string(), (root / "data").string()));
    EXPECT_TRUE(fs::exists(root / "data" / "Managed" / "TavixEngine.dll"));
    EXPECT_TRUE(fs::exists(root / "data" / "Managed" / "TavixEngine.dll.mdb"));
    EXPECT_TRUE(fs::exists(root / "data" / "Managed" / "TavixEngine.dll.so"));
    EXPECT_TRUE(fs::exists(root / "data" / "Managed" / "TavixEngine.UI.dll"));

    // A build without the debug file and the native image copies the
    // assembly and removes the earlier build's ones from the data set.
    fs::remove(root / "build" / "TavixEngine.dll.mdb");
    fs::remove(root / "build" / "TavixEngine.dll.so");
    EXPECT_TRUE(PlayerData::CopyScriptAssemblies((root / "build").string(), (root / "data").string()));
    EXPECT_TRUE(fs::exists(root / "data" / "Managed" / "TavixEngine.dll"));
    EXPECT_FALSE(fs::exists(root / "data" / "Managed" / "TavixEngine.dll.mdb"));
    EXPECT_FALSE(fs::exists(root / "data" / "Managed" / "TavixEngine.dll.so"));

    // A missing assembly fails (and says so); a missing debug file does not.
    EXPECT_TRUE(PlayerData::CopyScriptAssemblies((root / "build").string(), (root / "other").string()));
    // The capture starts after the successful copies, so the count below belongs to the failing
    // call alone.
    LogCapture errors;
    EXPECT_FALSE(PlayerData::CopyScriptAssemblies((root / "nowhere").string(), (root / "data").string()));
    // Two messages show that a missing first assembly does not stop the copy from trying the
    // second. The check is fatal because both messages are indexed next.
    ASSERT_EQ(2u, errors.Messages().size()) << "one per assembly";
    // "TavixEngine.dll" is not a part of "TavixEngine.UI.dll", so the name of the second assembly
    // cannot satisfy this check.
    EXPECT_NE(std::string::npos, errors.Messages()[0].find("TavixEngine.dll")) << errors.Messages()[0];
    EXPECT_NE(std::string::npos, errors.Messages()[1].find("TavixEngine.UI.dll")) << errors.Messages()[1];
    fs::remove_all(root);
}

// In both assets files the preload data must have identifier 1, the place this test looks it up
// by.
TEST(PlayerData, AssetsFilesStartWithPreloadData)
{
    DataSetReader data(BuildPlayerData());
    for (const char* name : {PlayerData::kGlobalGameManagersAssetsFile, PlayerData::kFirstSharedAssetsFile})
        EXPECT_NE(nullptr, data.Find<PreloadData>(name, 1)) << name;
}

// Compares the texture with the function that defines the picture, so a change to the pattern
// needs no change here. Only the size, the mip count and the average are written out as numbers.
TEST(PlayerData, TheCheckerTextureReadsBackWithItsPixelsAndMips)
{
    DataSetReader data(BuildPlayerData());
    Texture2D* texture =
        data.Find<Texture2D>(PlayerData::kFirstSharedAssetsFile, PlayerData::kCheckerTextureIdentifier);
    ASSERT_NE(nullptr, texture);
    EXPECT_STREQ(PlayerData::kCheckerTextureName, texture->GetName());
    // An 8x8 picture halves to 4x4, 2x2 and 1x1, which makes four levels.
    EXPECT_EQ(4, texture->GetMipmapCount());
    EXPECT_TRUE(texture->IsReadable());
    ColorRGBA32 pixels[64];
    // The last arguments select mip 0 and the destination array, which holds exactly the 8 * 8
    // pixels asked for.
    ASSERT_TRUE(texture->GetPixels32(0, 0, 8, 8, 0, pixels, 0));
    for (int32_t i = 0; i < 64; ++i)
    {
        uint8_t expected[4];
        // Pixels are stored row by row: i = 10 is column 2 of row 1.
        PlayerData::GetCheckerTexturePixel(i % 8, i / 8, expected);
        EXPECT_EQ(expected[0], pixels[i].r) << i;
        EXPECT_EQ(expected[2], pixels[i].b) << i;
    }
    // Level 3 is the average of the whole picture.
    ColorRGBA32 smallest;
    // 8 halved three times is 1, so level 3 is a single pixel.
    ASSERT_TRUE(texture->GetPixels32(0, 0, 1, 1, 3, &smallest, 0));
    // The tolerance accepts 133 to 137, which leaves room for rounding when the levels are
    // averaged.
    EXPECT_NEAR(135, smallest.r, 2);
}

// Follows the tone from the clip to the speaker that plays it and on to the bank with its samples.
// The builder stays alive for the whole test because the bank is found in its raw files and not in
// the serialized set.
TEST(PlayerData, ThePreloadedClipNamesItsBankBesideIt)
{
    PlayerDataBuilder builder;
    ASSERT_TRUE(PlayerData::AddPlayerData(builder));
    DataSetReader data(WriteFiles(builder));
    AudioClip* clip = data.Find<AudioClip>(PlayerData::kFirstSharedAssetsFile, PlayerData::kToneClipIdentifier);
    ASSERT_NE(nullptr, clip);
    EXPECT_STREQ(PlayerData::kToneClipName, clip->GetName());
    EXPECT_TRUE(clip->m_PreloadAudioData);
    EXPECT_EQ(0, clip->m_LoadType);
    EXPECT_EQ(0, clip->m_CompressionFormat);
    EXPECT_EQ(1, clip->m_Channels);
    EXPECT_EQ(44100, clip->m_Frequency);
    EXPECT_FLOAT_EQ(0.25f, clip->m_Length);
    // The clip stores no samples, just a file name, an offset and a size. Offset 0 here and the
    // size check further down mean that it covers the whole bank.
    EXPECT_EQ(PlayerData::kToneBankFile, clip->m_Resource.m_Source);
    EXPECT_EQ(0u, clip->m_Resource.m_Offset);

    // The scene's speaker plays it on awake, so its object is active.
    GameObject* speaker = FindGameObject(data, "Speaker");
    ASSERT_NE(nullptr, speaker);
    EXPECT_TRUE(speaker->IsActive());
    const AudioSource* source = speaker->QueryComponent<AudioSource>();
    ASSERT_NE(nullptr, source);
    // The speaker is in the scene file and the clip in the shared assets file, so equal instance
    // identifiers show that the reference across files resolved to the same object.
    EXPECT_EQ(clip->GetInstanceID(), source->GetAudioClip().GetInstanceID());
    EXPECT_TRUE(source->GetPlayOnAwake());

    // The bank file is written beside the serialized files: its samples end it.
    const auto& raw = builder.GetRawFiles();
    ASSERT_EQ(1u, raw.count(PlayerData::kToneBankFile));
    const std::vector<uint8_t>& bank = raw.at(PlayerData::kToneBankFile);
    EXPECT_EQ(clip->m_Resource.m_Size, bank.size());
    const std::vector<int16_t> samples = PlayerData::GetToneSamples();
    // Each sample takes two bytes. The bank must be strictly larger, since something precedes the
    // samples, and the check also keeps the pointer arithmetic below inside the buffer.
    ASSERT_GT(bank.size(), samples.size() * 2);
    // Compares the last samples.size() * 2 bytes as raw memory, so the bank must store them in the
    // byte order of the machine running the test.
    EXPECT_EQ(0, std::memcmp(bank.data() + bank.size() - samples.size() * 2, samples.data(), samples.size() * 2));
    // The peak is a quarter of the 16-bit full scale: 32768 / 4 = 8192.
    EXPECT_EQ(8192, *std::max_element(samples.begin(), samples.end()));
}

// Takes the builder's own scene table as the expectation and checks each row against the file: the
// object, its components in order, and the parent link seen from both ends. A second part then
// checks the order of the objects in the file.
TEST(PlayerData, FirstSceneReadsBackAsItsTable)
{
    DataSetReader data(BuildPlayerData());
    ASSERT_TRUE(data.AllOpened());
    const std::vector<PlayerData::SceneObject>& table = PlayerData::GetFirstSceneObjects();
    for (const PlayerData::SceneObject& spec : table)
    {
        GameObject* gameObject = FindGameObject(data, spec.name);
        ASSERT_NE(nullptr, gameObject) << spec.name;
        Transform* transform = gameObject->GetTransformPtr();
        ASSERT_NE(nullptr, transform) << spec.name;
        EXPECT_EQ(gameObject, transform->GetGameObjectPtr()) << spec.name;
        // The table leaves out the transform, so a row with two components gives a count of three.
        ASSERT_EQ(int32_t(spec.components.size()) + 1, gameObject->GetComponentCount()) << spec.name;
        for (size_t i = 0; i < spec.components.size(); ++i)
        {
            // Index 0 is passed over for the transform, so entry i of the table is component i + 1
            // of the object.
            Component& component = gameObject->GetComponentAtIndex(int32_t(i) + 1);
            EXPECT_EQ(spec.components[i], component.GetClassID()) << spec.name;
            EXPECT_EQ(gameObject, component.GetGameObjectPtr()) << spec.name;
        }
        // A negative parent marks a root object, whose transform must have no parent.
        if (spec.parent < 0)
        {
            EXPECT_EQ(nullptr, transform->GetParent()) << spec.name;
            continue;
        }
        // The parent is an index into the table. Its name leads to the object in the file, so the
        // two objects need not have neighbouring identifiers.
        GameObject* parent = FindGameObject(data, table[size_t(spec.parent)].name);
        ASSERT_NE(nullptr, parent);
        EXPECT_EQ(parent->GetTransformPtr(), transform->GetParent()) << spec.name;
        // The child's pointer to its parent does not prove that the parent lists the child, so the
        // children are searched as well. Addresses are compared because both sides must be the
        // same loaded object.
        bool listed = false;
        for (int32_t i = 0; i < parent->GetTransform().GetChildrenCount(); ++i)
            listed |= &parent->GetTransform().GetChild(i) == transform;
        EXPECT_TRUE(listed) << spec.name;
    }

    // The level managers of the build come first; no global manager is in a scene.
    SerializedFile* scene = data.GetFile(PlayerData::kFirstSceneFile);
    bool seenGameObject = false;
    for (const SerializedFile::ObjectInfo& info : scene->GetObjects())
    {
        EXPECT_FALSE(IsDerivedFrom(info.classID, kClassGlobalGameManager));
        const bool levelManager = IsDerivedFrom(info.classID, kClassLevelGameManager);
        // Fails for any level manager that follows another kind of object: manager, manager,
        // object passes, while manager, object, manager fails at the third entry.
        EXPECT_FALSE(levelManager && seenGameObject) << "level manager after the scene objects";
        seenGameObject |= !levelManager;
    }
    // The level managers start at identifier 1, so that object must exist and be one of them.
    EXPECT_TRUE(scene->HasObject(1));
    EXPECT_TRUE(IsDerivedFrom(scene->GetClassID(1), kClassLevelGameManager));
}

// The expected colour comes from the same function the content code offers, so the background can
// change without touching this test.
TEST(PlayerData, TheMainCameraClearsToItsSolidBackground)
{
    DataSetReader data(BuildPlayerData());
    ASSERT_TRUE(data.AllOpened());
    GameObject* gameObject = FindGameObject(data, "Main Camera");
    ASSERT_NE(nullptr, gameObject);
    const Camera* camera = gameObject->QueryComponent<Camera>();
    ASSERT_NE(nullptr, camera);
    uint8_t rgba[4];
    PlayerData::GetMainCameraBackground(rgba);
    EXPECT_EQ(uint32_t(kCameraClearSolidColor), camera->GetClearFlags());
    const ColorRGBAf& color = camera->GetBackgroundColor();
    // Bytes become floats by dividing by 255, so 255 gives 1.0 and 51 gives 0.2. The comparison is
    // exact and passes only when the stored colour was converted in the same way.
    EXPECT_EQ(ColorRGBAf(rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f), color);
}

// Checks the drawing chain from its shared parts to its users: first the sorting layer, the sprite
// with its texture and the material, then the three scene objects that must all refer to that one
// sprite and that one material.
TEST(PlayerData, TheSceneSpritesDrawTheCheckerSpriteWithTheDefaultMaterialOnTwoSortingLayers)
{
    DataSetReader data(BuildPlayerData());
    ASSERT_TRUE(data.AllOpened());
    const TagManager* tags =
        data.Find<TagManager>(PlayerData::kGlobalGameManagersFile, ManagerContext::kTagManager + 1);
    ASSERT_NE(nullptr, tags);
    // Turns the layer's identifier into its position. Index 1 puts it directly after the layer at
    // index 0.
    EXPECT_EQ(1, tags->GetSortingLayerIndexFromID(PlayerData::kForegroundSortingLayerID));

    Sprite* sprite = data.Find<Sprite>(PlayerData::kFirstSharedAssetsFile, PlayerData::kCheckerSpriteIdentifier);
    ASSERT_NE(nullptr, sprite);
    Texture2D* texture =
        data.Find<Texture2D>(PlayerData::kFirstSharedAssetsFile, PlayerData::kCheckerTextureIdentifier);
    EXPECT_EQ(texture, static_cast<Texture2D*>(sprite->GetRenderData().texture));
    // The sprite is a quad: four corners, and six indices for its two triangles.
    EXPECT_EQ(4u, sprite->GetRenderData().GetSharedData()->vertices.size());
    EXPECT_EQ(6u, sprite->GetRenderData().GetSharedData()->indices.size());
    // Read as a plain Object because only its instance identifier is needed, to compare with the
    // material of each renderer.
    Object* material =
        data.Find<Object>(PlayerData::kBuiltinResourcesFile, PlayerData::kSpritesDefaultMaterialIdentifier);
    ASSERT_NE(nullptr, material);

    // One row per scene sprite, holding only what differs between them.
    struct Expected
    {
        const char* name;
        bool flipX;
        float alpha;
        // Holds the layer's identifier, not its index. The renderer is compared by identifier too.
        int32_t sortingLayerID;
        int16_t order;
    };
    // The last two rows share the foreground layer and differ in order, 0 and 1, so both sorting
    // keys are covered.
    const Expected expected[] = {{"Checker", false, 1.0f, 0, 0},
                                 {"Checker Flipped", true, 1.0f, int32_t(PlayerData::kForegroundSortingLayerID), 0},
                                 {"Checker Tinted", false, 0.6f, int32_t(PlayerData::kForegroundSortingLayerID), 1}};
    for (const Expected& e : expected)
    {
        GameObject* gameObject = FindGameObject(data, e.name);
        ASSERT_NE(nullptr, gameObject) << e.name;
        const SpriteRenderer* renderer = gameObject->QueryComponent<SpriteRenderer>();
        ASSERT_NE(nullptr, renderer) << e.name;
        EXPECT_TRUE(gameObject->IsActive()) << e.name;
        EXPECT_EQ(sprite->GetInstanceID(), renderer->GetSpriteID()) << e.name;
        // Fatal because the next line reads material 0.
        ASSERT_EQ(1, renderer->GetMaterialCount()) << e.name;
        EXPECT_EQ(material->GetInstanceID(), renderer->GetMaterial(0).GetInstanceID()) << e.name;
        EXPECT_EQ(e.flipX, renderer->GetFlipX()) << e.name;
        // Exact float equality is intended: the value is written and read back without any
        // arithmetic, so 0.6f must return unchanged.
        EXPECT_EQ(e.alpha, renderer->GetColor().a) << e.name;
        EXPECT_EQ(e.sortingLayerID, renderer->GetSortingLayerID()) << e.name;
        EXPECT_EQ(e.order, renderer->GetSortingOrder()) << e.name;
    }
}

// Writes the set to disk and opens each file by its path, while the other tests of the set read it
// from memory.
TEST(PlayerData, EveryFormReadsFromDisk)
{
    // Three of the four combinations of the two switches. The pair {false, true} is not covered.
    const PlayerDataBuilder::Options forms[] = {{true, false}, {false, false}, {true, true}};
    for (const PlayerDataBuilder::Options& options : forms)
    {
        char folder[] = "/tmp/tavix_player_data_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(folder));
        {
            PlayerDataBuilder builder(options);
            ASSERT_TRUE(PlayerData::AddPlayerData(builder));
            ASSERT_TRUE(builder.WriteAll(folder));
            for (const std::string& name : builder.GetFileNames())
            {
                const std::string path = std::string(folder) + "/" + name;
                SerializedFile* file = CreateSerializedFile();
                // Init returns 0 on success. The message prints both switches because the same
                // file names come round for every form.
                EXPECT_EQ(0, file->Init(path.c_str(), ResourceImageGroup(), 7168, 0, 0, -1))
                    << name << " type trees " << options.typeTrees << " big-endian " << options.bigEndian;
                // The reader learns from the file itself whether type trees are present, so this
                // shows that the option reached the written bytes.
                EXPECT_EQ(options.typeTrees, file->HasTypeTrees());
                EXPECT_FALSE(file->GetObjects().empty()) << name;
                file->Release();
                unlink(path.c_str());
            }
        }
        rmdir(folder);
    }
}

// Splits one game object from its transform across two files, so the link between them has to
// cross files in both directions, while the link between parent and child transforms stays inside
// "b".
TEST(PlayerDataBuilder, ReferencesIntoAnotherFileGoThroughItsExternalReference)
{
    // Declared outside the block so that the bytes outlive the builder. Everything read afterwards
    // can come only from the files.
    FileSet files;
    {
        PlayerDataBuilder builder;
        // The game object in "a", its transform and a child game object in "b".
        GameObject* root = builder.Produce<GameObject>();
        Transform* transform = builder.Produce<Transform>();
        root->SetName("Root");
        // The two objects are linked before either has a file. References are worked out when
        // writing, so the placement may follow later.
        root->AddComponentInternal(transform);
        // An identifier that is asked for is returned as given. Without one, as for "b" below, the
        // first object of a file gets 1.
        ASSERT_EQ(5, builder.Place("a", root, 5));
        ASSERT_EQ(1, builder.Place("b", transform));
        GameObject* child = builder.AddGameObject("b", "Child", root);
        ASSERT_NE(nullptr, child);
        files = WriteFiles(builder);
    }
    DataSetReader data(files);
    ASSERT_TRUE(data.AllOpened());
    // The single external entry is enough for "a", because its only reference outside itself leads
    // to "b".
    ASSERT_EQ(1u, data.GetFile("a")->GetExternalReferences().size());
    EXPECT_EQ("b", data.GetFile("a")->GetExternalReferences()[0].pathName);

    GameObject* root = data.Find<GameObject>("a", 5);
    Transform* transform = data.Find<Transform>("b", 1);
    ASSERT_NE(nullptr, root);
    ASSERT_NE(nullptr, transform);
    // These two lines follow the link both ways: from "a" into "b", then from "b" back into "a".
    EXPECT_EQ(transform, root->GetTransformPtr());
    EXPECT_EQ(root, transform->GetGameObjectPtr());
    ASSERT_EQ(1, transform->GetChildrenCount());
    EXPECT_EQ(std::string("Child"), transform->GetChild(0).GetGameObjectPtr()->GetName());
}

// Each refused call must return 0 or null and log one message, and must leave the builder as it
// was, so that the calls after it behave as if the refused one had not been made.
TEST(PlayerDataBuilder, RefusesBadPlacementsAndMissingTargets)
{
    PlayerDataBuilder builder;
    LogCapture log;
    GameObject* first = builder.Produce<GameObject>();
    GameObject* second = builder.Produce<GameObject>();
    EXPECT_EQ(3, builder.Place("f", first, 3));
    EXPECT_EQ(0, builder.Place("f", first, 4)) << "placed twice";
    EXPECT_EQ(0, builder.Place("f", second, 3)) << "identifier taken";
    EXPECT_EQ(0, builder.Place("f", second, -2)) << "negative identifier";
    // The refused calls left no trace: second can still be placed, and 4 is free although first
    // was refused there. The search goes on after 3 and does not fall back to the unused 1 or 2.
    EXPECT_EQ(4, builder.Place("f", second)) << "next free identifier";
    EXPECT_EQ(nullptr, builder.Produce(kClassComponent + 1000)) << "unregistered class";
    EXPECT_EQ(nullptr, builder.Produce(kClassGameManager)) << "abstract class";
    GameObject* loose = builder.Produce<GameObject>();
    EXPECT_EQ(nullptr, builder.AddComponent(loose, kClassTransform)) << "game object not placed";
    EXPECT_EQ(nullptr, builder.AddComponent(first, kClassMaterial)) << "not a component";
    // One message for each of the seven refusals above. The two successful placements add none.
    EXPECT_EQ(7u, log.Messages().size());

    // A reference to an object outside every file is written as null, with a warning.
    Transform* unplaced = builder.Produce<Transform>();
    // The game object is in "f" but its transform is in no file, which leaves a reference with no
    // target to write.
    first->AddComponentInternal(unplaced);
    std::vector<uint8_t> bytes;
    // Drops the seven earlier messages so that the next count covers the write alone.
    log.Clear();
    EXPECT_TRUE(builder.WriteFile("f", bytes));
    ASSERT_EQ(1u, log.Messages().size());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("placed in no file"));
    // No object was placed under this name, so there is no such file to write.
    EXPECT_FALSE(builder.WriteFile("missing", bytes));
}

// Covers both halves of the application info: the file written from the built data set and read
// back through the bundle functions, then the mapping from player settings to entries, called
// directly without a file.
TEST(PlayerData, TheApplicationInfoCarriesTheBundleIdentifierAndTheShellsKeys)
{
    namespace fs = std::filesystem;
    char folder[] = "/tmp/tavix_player_info_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    {
        PlayerDataBuilder builder;
        ASSERT_TRUE(PlayerData::AddPlayerData(builder));
        ASSERT_TRUE(PlayerData::WriteApplicationInfo(builder, folder));
    }
    // Loads the entries into state shared by the whole process, which the getters below read. It
    // is emptied again further down so that later tests do not see this application's keys.
    ASSERT_TRUE(LoadBundleInfo((fs::path(folder) / kBundleInfoFileName).string()));
    EXPECT_EQ(GetBundleIdentifier(), PlayerData::kBundleIdentifier);
    // The default passed is false, so true can come only from the file.
    EXPECT_TRUE(GetBundleInfoBool("UIStatusBarHidden", false));
    EXPECT_EQ(GetBundleInfoList("UISupportedInterfaceOrientations"),
              (std::vector<std::string>{"UIInterfaceOrientationPortrait", "UIInterfaceOrientationPortraitUpsideDown",
                                        "UIInterfaceOrientationLandscapeLeft",
                                        "UIInterfaceOrientationLandscapeRight"}));
    // The default comes back, so no indicator style is set in the built player settings.
    EXPECT_EQ(GetBundleInfoInt("Tavix_LoadingActivityIndicatorStyle", -1), -1);
    EXPECT_EQ(TavixGetLaunchStoryboardName(), nullptr);
    SetBundleInfo({});
    fs::remove_all(folder);

    // A fixed orientation is the only one supported; the engine's landscape
    // left is the interface's landscape right. A set indicator style is kept.
    PlayerDataBuilder builder;
    // The settings object is not placed in any file. ApplicationInfoOf takes the object itself, so
    // none is needed.
    PlayerSettings* settings = builder.Produce<PlayerSettings>();
    ASSERT_NE(nullptr, settings);
    settings->defaultScreenOrientation = 3;
    settings->iosShowActivityIndicatorOnLoading = 2;
    const BundleInfoEntries info = PlayerData::ApplicationInfoOf(*settings);
    // The whole value is compared, so a second orientation in the entry would fail. A missing key
    // fails too, since at throws.
    EXPECT_EQ(info.at("UISupportedInterfaceOrientations"), "UIInterfaceOrientationLandscapeRight");
    EXPECT_EQ(info.at("Tavix_LoadingActivityIndicatorStyle"), "2");

    // Without player settings there is no info to write.
    PlayerDataBuilder empty;
    LogCapture errors;
    // The folder exists, so the missing settings are the reason for the failure, and it is
    // reported just once.
    EXPECT_FALSE(PlayerData::WriteApplicationInfo(empty, "/tmp"));
    EXPECT_EQ(1u, errors.Messages().size());
}
