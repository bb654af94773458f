/*
 * Keeps four audio players and a cache of clips by path, all in static state. Each public
 * operation runs SetUp first, which builds that state once, then takes its player and leaves
 * quietly if there is none. Plays get their clip through GetClip, which fills the cache on a miss,
 * while PrepareClip can fill it earlier. Clear takes players and cache away but leaves the set-up
 * flag on, so nothing is rebuilt until ResetAudioSystem2D turns it off.
 */
#include "framework/assets/AudioSystem2D.h"

#include <stdexcept>

#include "engine/assets/AudioClip.h"
#include "engine/assets/ResourcesStore.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "framework/assets/ResourceSystem.h"
#include "framework/core/GameManager.h"

namespace Vesk::Basic {

bool AudioSystem2D::m_setUp = false;
// The valid channel numbers run from 0 to this count less one. CheckIndex tests against it rather
// than the list's size, so the check still works once Clear has dropped the list.
int AudioSystem2D::m_normalSourcesCount = 2;
// Only the room reserved in the cache, not a limit: an eleventh clip is stored like the others.
int AudioSystem2D::m_clipsCount = 10;
std::unique_ptr<std::vector<engine::Ref<engine::AudioSource>>> AudioSystem2D::m_normalSourceList;
engine::Ref<engine::AudioSource> AudioSystem2D::m_shotSource;
engine::Ref<engine::AudioSource> AudioSystem2D::m_backgroundSource;
std::unique_ptr<std::unordered_map<std::string, std::shared_ptr<engine::AudioClip>>> AudioSystem2D::m_clipNameDic;

void AudioSystem2D::SetUp() {
    if (m_setUp) return;
    m_setUp = true;
    m_normalSourcesCount = 2;
    m_clipsCount = 10;
    m_normalSourceList = std::make_unique<std::vector<engine::Ref<engine::AudioSource>>>();
    m_normalSourceList->reserve(static_cast<std::size_t>(m_normalSourcesCount));
    for (int i = 0; i < m_normalSourcesCount; ++i) m_normalSourceList->push_back(AddPlayer(false));
    m_shotSource = AddPlayer(false);
    m_backgroundSource = AddPlayer(true);
    m_clipNameDic = std::make_unique<std::unordered_map<std::string, std::shared_ptr<engine::AudioClip>>>();
    m_clipNameDic->reserve(static_cast<std::size_t>(m_clipsCount));
}

engine::AudioSource* AudioSystem2D::AddPlayer(bool loop) {
    auto* player = GameManager::Instance()->gameObject().AddComponent<engine::AudioSource>();
    player->SetSpatialBlend(0.0f);
    player->SetLoop(loop);
    player->SetVolume(1.0f);
    return player;
}

// Callers must have checked that the cache exists. If the load throws, nothing is stored and the
// next call tries again; a null result is stored and not looked up again.
std::shared_ptr<engine::AudioClip> AudioSystem2D::GetClip(const std::string& clipPath) {
    auto it = m_clipNameDic->find(clipPath);
    if (it == m_clipNameDic->end())
        it = m_clipNameDic->emplace(clipPath, ResourceSystem::LoadAsset<engine::AudioClip>(clipPath)).first;
    return it->second;
}

void AudioSystem2D::PrepareClip(const std::string& clipPath) {
    SetUp();
    if (clipPath.empty() || !m_clipNameDic || m_clipNameDic->contains(clipPath)) return;
    try {
        // A null result is not stored here, unlike in GetClip, so the later play does its own
        // lookup and reports the failure.
        if (auto clip = engine::ResourcesStore::Instance().Load<engine::AudioClip>(clipPath))
            m_clipNameDic->emplace(clipPath, std::move(clip));
    } catch (const std::exception&) {
    }
}

void AudioSystem2D::PlayBackground(const std::string& clipPath) {
    SetUp();
    engine::AudioSource* player = m_backgroundSource.get();
    if (clipPath.empty() || !player || !m_clipNameDic) return;
    // Fetched before the stop, so a load that throws leaves the current music playing.
    std::shared_ptr<engine::AudioClip> clip = GetClip(clipPath);
    player->Stop();
    player->SetClip(std::move(clip));
    player->Play();
}

void AudioSystem2D::StopPlayBackground() {
    SetUp();
    engine::AudioSource* player = m_backgroundSource.get();
    if (player && player->isPlaying()) player->Stop();
}

void AudioSystem2D::PlayShot(const std::string& clipPath) {
    SetUp();
    engine::AudioSource* player = m_shotSource.get();
    if (clipPath.empty() || !player || !m_clipNameDic) return;
    player->PlayOneShot(GetClip(clipPath));
}

// With two channels, index 2 fails the first test and -1 the second. The flag picks the error for
// a number that is too high: out_of_range with a log line for playing, a plain runtime_error for
// stopping.
void AudioSystem2D::CheckIndex(int index, bool logBeyondLast) {
    if (index >= m_normalSourcesCount) {
        if (logBeyondLast) {
            engine::Log::Error("PlayAudioNormal() error!");
            throw std::out_of_range("numbered audio channel " + std::to_string(index) + " does not exist (there are " +
                                    std::to_string(m_normalSourcesCount) + ")");
        }
        throw std::runtime_error("PlayAudioNormal() error!");
    }
    if (index < 0) throw std::out_of_range("numbered audio channel " + std::to_string(index) + " does not exist");
}

// Does no range check of its own, so CheckIndex must run first.
engine::AudioSource* AudioSystem2D::NormalSource(int index) {
    if (!m_normalSourceList) return nullptr;
    return (*m_normalSourceList)[static_cast<std::size_t>(index)].get();
}

void AudioSystem2D::PlayNormal(const std::string& clipPath, int index) {
    SetUp();
    // An empty path returns ahead of the number check, so even a wrong channel number passes
    // without an error.
    if (clipPath.empty()) return;
    CheckIndex(index, true);
    engine::AudioSource* player = NormalSource(index);
    if (!player || !m_clipNameDic) return;
    std::shared_ptr<engine::AudioClip> clip = GetClip(clipPath);
    player->Stop();
    player->SetClip(std::move(clip));
    player->Play();
}

void AudioSystem2D::StopNormal(int number) {
    SetUp();
    CheckIndex(number, false);
    if (engine::AudioSource* player = NormalSource(number)) player->Stop();
}

void AudioSystem2D::Clear() {
    // Needed even when nothing has played yet: it sets the flag, so a later play cannot create the
    // players after all.
    SetUp();
    m_clipNameDic.reset();
    if (m_normalSourceList) {
        for (auto it = m_normalSourceList->rbegin(); it != m_normalSourceList->rend(); ++it) {
            if (engine::AudioSource* player = it->get()) {
                player->Stop();
                engine::Object::Destroy(player);
            }
        }
        m_normalSourceList.reset();
    }
    for (engine::Ref<engine::AudioSource>* source : {&m_backgroundSource, &m_shotSource}) {
        if (engine::AudioSource* player = source->get()) {
            player->Stop();
            engine::Object::Destroy(player);
        }
        *source = nullptr;
    }
}

namespace detail {
void ResetAudioSystem2D() {
    AudioSystem2D::m_setUp = false;
    AudioSystem2D::m_normalSourceList.reset();
    AudioSystem2D::m_shotSource = nullptr;
    AudioSystem2D::m_backgroundSource = nullptr;
    AudioSystem2D::m_clipNameDic.reset();
}
}  // namespace detail

}  // namespace Vesk::Basic
