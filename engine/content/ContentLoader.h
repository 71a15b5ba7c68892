// Loading of content files: templates (templates/NAME.json), configuration assets
// (config/NAME.json) and scenes (scenes/NAME.json), all relative to the content roots
// (ContentPaths). The content module registers these as the "template" and "config" asset
// loaders and as the scene loader; call them directly only for tools and tests.
// The formats are described in docs/content.md.
#pragma once

#include <memory>
#include <string>

namespace eng {

class Asset;
class GameObject;
class Scene;

// Template NAME as a detached object tree. An absent file gives nullptr with `error` left empty
// and nothing logged; a broken file logs every error it has and gives nullptr with `error`
// summarising them. A template that contains itself, directly or through others, is an error.
std::shared_ptr<GameObject> LoadTemplateFile(const std::string& name, std::string& error);
// A template from JSON text; `name` labels its error lines and stands for it in cycle checks.
std::shared_ptr<GameObject> LoadTemplateFromString(const std::string& text, const std::string& name);

// Configuration asset NAME ({"type": "GameConfig", fields…}); assetName is NAME. Absence and
// errors as for templates.
std::shared_ptr<Asset> LoadConfigFile(const std::string& name, std::string& error);
std::shared_ptr<Asset> LoadConfigFromString(const std::string& text, const std::string& name);

// Builds every object of scene file NAME, then adds them as roots of `into`. False (with the
// errors logged) when the file is missing or broken; nothing is added then.
bool LoadSceneFile(const std::string& name, Scene& into);
// Whether the content folders hold a scene of this name (for features whose scene ships later).
bool SceneFileExists(const std::string& name);

}  // namespace eng
