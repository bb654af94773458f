#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

namespace Vesk::Basic {

namespace detail {
// Forgets the channels and the clip cache, and lets the set-up run again (a fresh engine per
// test; the players themselves go with the engine's objects).
void ResetAudioSystem2D();
}  // namespace detail

// Non-positional audio at full volume on the game manager's object, so it outlives scene
// loads: a looping background channel, a one-shot channel whose sounds overlap, and the
// numbered channels 0 and 1, each playing one clip at a time. Clips are named by resource path,
// loaded once and cached for the run (a path that gave no clip is cached as none, and plays as
// silence). The first use creates the game manager if needed and adds the four players.
class AudioSystem2D {
public:
    static void PlayBackground(const std::string& clipPath);
    static void StopPlayBackground();
    static void PlayShot(const std::string& clipPath);
    // Cuts what the channel played and plays the clip once. A channel number beyond the last
    // logs "PlayAudioNormal() error!" and throws std::out_of_range; a negative one throws
    // std::out_of_range without the line.
    static void PlayNormal(const std::string& clipPath, int index);
    // Throws "PlayAudioNormal() error!" for a channel number beyond the last and
    // std::out_of_range for a negative one.
    static void StopNormal(int number);
    // Looks the clip up ahead of its first play, so that play reads and decodes nothing: loaded
    // and cached as a play would, and made ready on the sound device. Quiet: a path that names
    // nothing or a file that cannot be read is left to the play that needs it, which reports it.
    static void PrepareClip(const std::string& clipPath);
    // Stops and destroys every player and drops the clip cache, for the rest of the run.
    //
    // Afterwards every operation finds no player and does nothing; for the numbered channels
    // the number is still checked against the channel count first, so a wrong number fails
    // the same way before and after. Doing nothing matches the background and one-shot
    // channels, and a game that has switched its 2-D audio off keeps running.
    static void Clear();

private:
    friend void detail::ResetAudioSystem2D();

    static void SetUp();
    static engine::AudioSource* AddPlayer(bool loop);
    static std::shared_ptr<engine::AudioClip> GetClip(const std::string& clipPath);
    static void CheckIndex(int index, bool logBeyondLast);
    static engine::AudioSource* NormalSource(int index);

    static bool m_setUp;
    static int m_normalSourcesCount;
    static int m_clipsCount;
    static std::unique_ptr<std::vector<engine::Ref<engine::AudioSource>>> m_normalSourceList;
    static engine::Ref<engine::AudioSource> m_shotSource;
    static engine::Ref<engine::AudioSource> m_backgroundSource;
    static std::unique_ptr<std::unordered_map<std::string, std::shared_ptr<engine::AudioClip>>> m_clipNameDic;
};

}  // namespace Vesk::Basic
