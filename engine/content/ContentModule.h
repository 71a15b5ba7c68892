// The content module: loads templates, configuration assets and scenes from the content roots.
// Created with the world, it registers the "template" and "config" asset loaders, installs the
// scene loader and applies the project settings of project.json (when the content has one).
#pragma once

#include "engine/content/ProjectSettings.h"
#include "engine/core/World.h"

namespace eng {

class ContentModule final : public Module {
public:
    ContentModule();
    int Priority() const override { return 5; }

    // The content module of the current world, or nullptr.
    static ContentModule* Current();

    const ProjectSettings& project() const { return project_; }
    // Reads and applies project.json of the content root again (after the root changed); false
    // when it has errors (logged). Without a project.json the settings are empty.
    bool ReloadProject();

private:
    ProjectSettings project_;
};

}  // namespace eng
