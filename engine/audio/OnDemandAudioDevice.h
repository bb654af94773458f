#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Workers.h"

struct SDL_Thread;

namespace engine {

// A sound device opened only once sound is needed: when the first clip is prepared (the
// resources store prepares every clip it reads, so as soon as a scene or template that names
// one loads) or started. Until then no sound library is loaded and no device is open, so a
// screen without sound costs nothing of them. The opening runs on a thread of its own, and the
// device it gives takes over as soon as it is ready; clips prepared meanwhile are prepared on
// it then. Only a clip started before it is ready waits for it. When no device opens, one line
// says why and the silent device takes over, keeping time as ever.
//
// A prepared clip begins the opening only once the frame after it has ended, i.e. once the
// screen that named it is drawn: loading a library holds the process's loader lock for its
// whole length (about 10 ms for SDL_mixer and the decoders under it), and every thread started
// meanwhile waits for it, such as the helpers that draw a large picture in bands for that very
// screen. Where there are no threads (the browser), the opening runs in the main loop's slices
// between frames instead, and a clip started before that opens it at once.
class OnDemandAudioDevice final : public AudioDevice {
public:
    // Runs on the opening thread, given the first clip needed; none with the reason in `whyNot`.
    using Opener = std::function<std::unique_ptr<AudioDevice>(const AudioClip& first, std::string& whyNot)>;

    // `threaded`: the opening runs on a thread of its own, else in the main loop's slices.
    explicit OnDemandAudioDevice(Opener opener, bool threaded = workers::Threaded());
    ~OnDemandAudioDevice() override;

    // Frames whose end a prepared clip waits for before it begins the opening.
    static constexpr int kFramesBeforeOpening = 2;

    // Whether the opening has begun.
    bool opening() const { return m_begun; }
    // The device that plays, once it has taken over: the opened one, or the silent one when
    // none opened. Null before.
    AudioDevice* device() const { return m_device.get(); }
    // Waits for the opening, beginning it at once for a prepared clip still waiting for its
    // frames (tests use it); null when no clip has been prepared or started yet.
    AudioDevice* WaitForDevice();

protected:
    bool StartVoice(Voice voice, const std::shared_ptr<const AudioClip>& clip, float gain, bool loop) override;
    void StopVoice(Voice voice) override;
    bool VoiceLive(Voice voice) const override;
    void PauseVoice(Voice voice, bool paused) override;
    void SetVoiceGain(Voice voice, float gain) override;
    void PrepareClip(const std::shared_ptr<const AudioClip>& clip) override;
    void Tidy() override;

private:
    static int Run(void* self);
    void BeginOpening(const std::shared_ptr<const AudioClip>& first);
    void Open();
    // The opening as a slice of the main loop, where there are no threads: once.
    void OpenInSlice();
    // Lets the opened device take over once the opening is done (waiting for it if asked).
    void TakeOver(bool wait);

    Opener m_opener;
    bool m_threaded;
    std::shared_ptr<const AudioClip> m_firstPrepared;  // until the opening begins
    int m_framesToOpening = 0;
    bool m_begun = false;
    SDL_Thread* m_thread = nullptr;
    int m_openStep = 0;  // the main loop's step that opens it, until it has run
    // The opening thread reads m_first and writes m_opened and m_whyNot, then sets
    // m_openingDone; this thread touches them only before it starts or after that.
    std::shared_ptr<const AudioClip> m_first;
    std::unique_ptr<AudioDevice> m_opened;
    std::string m_whyNot;
    std::atomic<bool> m_openingDone{false};

    std::unique_ptr<AudioDevice> m_device;
    std::vector<std::weak_ptr<const AudioClip>> m_waiting;  // prepared before the device took over
};

}  // namespace engine
