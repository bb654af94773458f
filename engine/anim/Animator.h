#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class Image;
class Sprite;

// Drives how an object looks from a few named values that game code sets: bool and trigger
// parameters, a playback speed, and a sprite-frame animation shown on the Image of the same
// object ("Animator").
//
// - Parameters are declared (the `bools` and `triggers` lists of its document). Setting or
//   reading a name that was not declared raises std::invalid_argument naming it, so a misspelt
//   parameter shows at once instead of quietly doing nothing. Declared bools start false,
//   triggers unset; a set trigger stays set until something uses it up or ResetTrigger.
// - The frames advance with game time × speed × frameRate: they stand still while the time
//   scale or the speed is 0, and a negative speed plays them backwards, looping either way.
// - With `playWhile` naming a declared bool, the frames advance only while it is true; while it
//   is false the first frame shows (the rest pose).
// - With `restartTrigger` naming a declared trigger, setting that trigger starts the frames
//   again from the first one and uses the trigger up.
// - Without frames it is parameters only and leaves the Image alone.
class Animator : public Component {
public:
    bool GetBool(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    // Whether the trigger is set (not used up yet).
    bool GetTrigger(std::string_view name) const;
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);

    const std::vector<std::string>& bools() const { return m_boolNames; }
    // Declares the bool parameters (all false); a name given twice, or also declared as a
    // trigger, raises std::invalid_argument naming it.
    void SetBools(std::vector<std::string> names);
    const std::vector<std::string>& triggers() const { return m_triggerNames; }
    void SetTriggers(std::vector<std::string> names);

    float speed() const { return m_speed; }
    // Any finite value; NaN or an infinity raises std::invalid_argument.
    void SetSpeed(float speed);

    const std::vector<std::shared_ptr<Sprite>>& frames() const { return m_frames; }
    void SetFrames(std::vector<std::shared_ptr<Sprite>> frames);
    // Frames per second at speed 1; must be positive and finite (std::invalid_argument).
    float frameRate() const { return m_frameRate; }
    void SetFrameRate(float framesPerSecond);
    const std::string& playWhile() const { return m_playWhile; }
    void SetPlayWhile(std::string boolName) { m_playWhile = std::move(boolName); }
    const std::string& restartTrigger() const { return m_restartTrigger; }
    void SetRestartTrigger(std::string triggerName) { m_restartTrigger = std::move(triggerName); }

    // The index of the frame shown (0 without frames).
    int currentFrame() const { return m_frame; }

    static void RegisterKind();

protected:
    void OnEnable() override;
    void Update() override;

private:
    using Table = std::map<std::string, bool, std::less<>>;

    static Table Declare(const std::vector<std::string>& names, const Table& other, const char* what);
    // The entry of a declared parameter; raises std::invalid_argument naming an undeclared one.
    template <class T>
    auto& Parameter(T& table, std::string_view name, const char* what) const;
    bool Playing() const;
    void Show(int frame);

    std::vector<std::string> m_boolNames;
    std::vector<std::string> m_triggerNames;
    Table m_bools;
    Table m_triggers;
    float m_speed = 1.0f;
    std::vector<std::shared_ptr<Sprite>> m_frames;
    float m_frameRate = 12.0f;
    std::string m_playWhile;
    std::string m_restartTrigger;
    // In frames, kept within [0, frame count).
    double m_phase = 0.0;
    int m_frame = 0;
};

}  // namespace engine
