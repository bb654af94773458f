#include "engine/audio/OnDemandAudioDevice.h"

#include <SDL.h>

#include <exception>
#include <utility>

#include "engine/assets/AudioClip.h"
#include "engine/audio/null/NullAudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Workers.h"

namespace engine {

OnDemandAudioDevice::OnDemandAudioDevice(Opener opener, bool threaded) : m_opener(std::move(opener)), m_threaded(threaded) {}

OnDemandAudioDevice::~OnDemandAudioDevice() {
    if (m_openStep) workers::RemoveStep(m_openStep);
    StopAll();
    // A device opened after all is closed here, on this thread, like one that took over.
    if (m_thread) SDL_WaitThread(m_thread, nullptr);
}

int OnDemandAudioDevice::Run(void* self) {
    auto& device = *static_cast<OnDemandAudioDevice*>(self);
    device.Open();
    return 0;
}

void OnDemandAudioDevice::Open() {
    try {
        m_opened = m_opener(*m_first, m_whyNot);
    } catch (const std::exception& e) {
        // An exception must not leave the thread's entry function, so it becomes a reason for the
        // log and an empty result.
        m_opened.reset();
        m_whyNot = e.what();
    }
    m_openingDone.store(true, std::memory_order_release);
}

void OnDemandAudioDevice::BeginOpening(const std::shared_ptr<const AudioClip>& first) {
    if (m_begun) return;
    m_begun = true;
    m_first = m_firstPrepared ? std::move(m_firstPrepared) : first;
    if (!m_threaded) {
        // Without threads, in the next slice of the main loop after this frame.
        m_openStep = workers::AddStep([this] {
            OpenInSlice();
            return true;
        });
        return;
    }
    // SDL's own thread, as SDL frees what it keeps per thread (its error text) only for those.
    m_thread = SDL_CreateThread(&OnDemandAudioDevice::Run, "vesk-audio-open", this);
    if (m_thread) return;
    Open();  // without a thread, here
}

void OnDemandAudioDevice::OpenInSlice() {
    workers::RemoveStep(m_openStep);
    m_openStep = 0;
    Open();
}

void OnDemandAudioDevice::TakeOver(bool wait) {
    if (m_device || !m_begun) return;
    // A clip that plays now cannot wait for the slice.
    if (wait && m_openStep) OpenInSlice();
    if (!wait && !m_openingDone.load(std::memory_order_acquire)) return;
    if (m_thread) SDL_WaitThread(m_thread, nullptr);
    m_thread = nullptr;
    m_first.reset();
    m_device = std::move(m_opened);
    if (!m_device) {
        Log::Info("audio: " + m_whyNot + "; playing silently");
        m_device = std::make_unique<NullAudioDevice>();
    }
    for (const auto& waiting : m_waiting)
        if (const auto clip = waiting.lock()) m_device->Prepare(clip);
    m_waiting.clear();
}

AudioDevice* OnDemandAudioDevice::WaitForDevice() {
    // Without a clip prepared or started, nothing has begun, so TakeOver returns at once and the
    // result is null.
    if (m_firstPrepared) BeginOpening(nullptr);
    TakeOver(true);
    return m_device.get();
}

bool OnDemandAudioDevice::StartVoice(Voice voice, const std::shared_ptr<const AudioClip>& clip, float gain, bool loop) {
    BeginOpening(clip);
    TakeOver(true);
    // m_device is set by now, since TakeOver installs the silent device when the opening failed.
    return m_device->StartVoice(voice, clip, gain, loop);
}

// A voice exists only once a device has taken over.
void OnDemandAudioDevice::StopVoice(Voice voice) {
    if (m_device) m_device->StopVoice(voice);
}

bool OnDemandAudioDevice::VoiceLive(Voice voice) const { return m_device && m_device->VoiceLive(voice); }

void OnDemandAudioDevice::PauseVoice(Voice voice, bool paused) {
    if (m_device) m_device->PauseVoice(voice, paused);
}

void OnDemandAudioDevice::SetVoiceGain(Voice voice, float gain) {
    if (m_device) m_device->SetVoiceGain(voice, gain);
}

void OnDemandAudioDevice::PrepareClip(const std::shared_ptr<const AudioClip>& clip) {
    TakeOver(false);
    if (m_device) {
        m_device->Prepare(clip);
        return;
    }
    // Only the first clip sets the countdown; later ones do not push the opening back.
    if (!m_begun && !m_firstPrepared) {
        m_firstPrepared = clip;
        m_framesToOpening = kFramesBeforeOpening;
    }
    std::erase_if(m_waiting, [](const auto& waiting) { return waiting.expired(); });
    m_waiting.push_back(clip);
}

void OnDemandAudioDevice::Tidy() {
    // From 2, the first Tidy leaves 1 and the second reaches 0 and begins the opening.
    if (m_firstPrepared && --m_framesToOpening <= 0) BeginOpening(nullptr);
    TakeOver(false);
    if (m_device) m_device->Update();
}

}  // namespace engine
