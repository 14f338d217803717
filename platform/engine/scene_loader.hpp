#pragma once
// Scenes and prefabs as data files: assets/scenes/<Name>.json,
// assets/prefabs/<Name>.json and the ordered build list assets/scenes/build.json.
//
// An object entry:
//   { "name": "Canvas", "tag": "guimanager", "active": true,
//     "position": [x,y,z], "rotation": [x,y,z] (Euler degrees), "scale": [x,y,z],
//     "components": [ { "type": "gameScript", "enabled": true, "<field>": value, ... } ],
//     "children": [ ... ] }
// or a prefab instance, which may rename and move the prefab's root and override
// fields of components inside it:
//   { "prefab": "Tractor", "name": "Tractor3", "position": [...],
//     "overrides": [ { "path": "Body", "type": "TractorControlFLAT", "maxSpeed": 50 } ] }
// Object references are paths: "/A/B" from the scene root; inside a prefab,
// "B/C" from the instance's root and "." for the root itself.
#include <map>
#include <memory>
#include <string>

#include "platform/engine/engine.hpp"
#include "platform/engine/json.hpp"

namespace tillmark {

class SceneFiles : public SceneSource {
public:
    explicit SceneFiles(std::string assetsDir);

    // Reads the build list; false with `error` when it is missing or malformed.
    bool loadBuildList(Engine& engine, std::string& error);
    bool build(Engine& engine, const std::string& name, std::string& error) override;
    bool has(const std::string& name) const override;
    // Builds a prefab at run time (activation runs at once, as for any new object).
    GameObject* instantiate(Engine& engine, const std::string& prefab, GameObject* parent, std::string& error);
    const std::string& assetsDir() const { return dir_; }

private:
    struct Job;
    class Builder;
    // Parsed files are kept: a scene loaded again (Restart) is built from its
    // document, once its text is read and found unchanged. `file` is the path, kept with the document.
    const Json* scene(const std::string& name, const std::string*& file, std::string& error);
    const Json* prefab(const std::string& name, const std::string*& file, std::string& error);
    struct CachedScene {
        std::string path;
        std::string text;
        std::unique_ptr<Json> doc;
    };
    std::string dir_;
    std::map<std::string, CachedScene> sceneCache_;
    std::map<std::string, std::pair<std::string, std::unique_ptr<Json>>> prefabCache_;
};

}  // namespace tillmark
