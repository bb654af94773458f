#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Workers.h"

struct Mix_Chunk;
struct SDL_Thread;

namespace engine {

class AudioClip;

// Decodes clips into SDL_mixer chunks on a worker thread, ahead of their first play, so the
// click that plays one finds it ready. The worker only reads a clip's bytes (which never
// change) and the mixer's output format (fixed while the device is open, and the device
// outlives its decoder); the clip is held by its job and let go on the thread that takes it.
// Whoever plays asks with Take: a finished chunk is handed over, a queued clip is taken out of
// the queue and decoded at once on the caller's thread, and only one the worker is decoding
// already is waited for.
class ChunkDecoder {
public:
    struct Decoded {
        Mix_Chunk* chunk = nullptr;  // null when the clip cannot be decoded
        std::string error;           // then why, as "cannot be decoded: ..."
        bool ahead = false;          // decoded by the worker before anyone asked for it
    };
    using Finished = std::pair<std::shared_ptr<const AudioClip>, Decoded>;

    // Without a worker (the thread would not start) nothing is decoded ahead: Submit keeps
    // nothing, and every clip is decoded when it is started. Where work has no threads (the
    // browser), the clips are decoded ahead one at a time in the main loop's slices.
    // `threaded`: a worker thread decodes ahead, else the main loop's slices do.
    explicit ChunkDecoder(bool threaded = workers::Threaded());
    // Stops the worker once its current clip is done and frees the chunks nobody took.
    ~ChunkDecoder();
    ChunkDecoder(const ChunkDecoder&) = delete;
    ChunkDecoder& operator=(const ChunkDecoder&) = delete;

    // Decodes on the calling thread; needs the mixer open.
    static Decoded Decode(const AudioClip& clip);

    // Queues the clip; one queued, being decoded or finished and not taken is left alone.
    void Submit(std::shared_ptr<const AudioClip> clip);
    // The clip's chunk, decoded here if the worker has not started on it; none when the clip
    // was never submitted (or already taken).
    std::optional<Decoded> Take(const AudioClip& clip);
    // Cheap enough for every frame: whether TakeFinished would hand anything over.
    bool HasFinished() const { return m_finishedCount.load(std::memory_order_acquire) != 0; }
    // Every finished job, with the clip it held.
    std::vector<Finished> TakeFinished();
    // Waits until the worker has decoded every queued clip.
    void Drain();

private:
    enum class State { Queued, Running, Done };
    struct Job {
        std::shared_ptr<const AudioClip> clip;
        State state = State::Queued;
        Decoded decoded;
    };

    static int Run(void* decoder);
    void Work();
    // Decodes the next queued clip; false when none is queued. Called locked.
    bool DecodeOne(std::unique_lock<std::mutex>& lock);

    std::mutex m_mutex;
    std::condition_variable m_wake;  // a clip was queued, or the worker is to stop
    std::condition_variable m_done;  // a job finished
    std::unordered_map<const AudioClip*, Job> m_jobs;
    std::deque<const AudioClip*> m_queue;  // oldest first; jobs taken meanwhile are skipped
    std::atomic<std::size_t> m_finishedCount{0};
    bool m_stopping = false;
    // SDL's own thread, as SDL frees what it keeps per thread (its error text) only when one of
    // its threads ends.
    SDL_Thread* m_worker = nullptr;
    int m_sliceStep = 0;  // the main loop's step, where there are no threads
};

}  // namespace engine
