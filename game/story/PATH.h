#pragma once

// The story game's fixed paths: panel templates, scenes, the story file and its sounds.
struct PATH {
    static constexpr const char* PATH_PANEL_START = "UI/Panel-Start";
    static constexpr const char* PATH_PANEL_SCENEUI = "UI/Panel-SceneUI";
    static constexpr const char* PATH_SCENE_CAT = "Cat";
    static constexpr const char* PATH_FILE_SCENENODE = "Texts/SceneNodeFile.xml";
    static constexpr const char* PATH_MUSIC_CODE = "Music/敲键盘";
};
