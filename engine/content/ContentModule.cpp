/*
 * Connects the content loaders to the engine. Constructing the module registers the template and
 * config loaders, installs the scene loader and then reads the project settings. Template and
 * scene builds come back through Current to fetch the project's tags from those settings.
 */
#include "engine/content/ContentModule.h"

#include "engine/content/ContentErrors.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentPaths.h"
#include "engine/content/ContentText.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"

namespace eng {

ContentModule::ContentModule() {
    Assets::RegisterLoader("template",
                           [](const std::string& name, std::string& error) -> std::shared_ptr<void> {
                               return LoadTemplateFile(name, error);
                           });
    Assets::RegisterLoader("config",
                           [](const std::string& name, std::string& error) -> std::shared_ptr<void> {
                               return LoadConfigFile(name, error);
                           });
    SceneManager::SetLoader([](const std::string& name, Scene& into) { return LoadSceneFile(name, into); });
    ReloadProject();
}

ContentModule* ContentModule::Current() {
    World* w = World::TryGet();
    return w ? w->GetModule<ContentModule>() : nullptr;
}

bool ContentModule::ReloadProject() {
    // Resetting first means that a missing, unreadable or malformed file leaves empty settings,
    // not those of the previous content root.
    project_ = ProjectSettings{};
    const std::string file = ContentPaths::Find("project.json");
    if (file.empty()) return true;
    ContentErrors errors("project.json");
    std::string text;
    bool ok = false;
    if (!ReadContentFile(file, text)) {
        errors.AddGeneral("cannot read " + file);
    } else {
        ProjectSettings parsed;
        if (parsed.Parse(text, errors)) {
            // Stored before Apply runs, so the parsed settings stay in place even when Apply fails
            // and the result is false.
            project_ = std::move(parsed);
            ok = project_.Apply(errors);
        }
    }
    errors.LogAll();
    return ok;
}

ENG_REGISTER_MODULE(ContentModule);

}  // namespace eng
