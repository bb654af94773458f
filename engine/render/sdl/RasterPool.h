#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/render/Presenter.h"
#include "engine/sdl/SdlHandles.h"

namespace engine {

class RasterDiskCache;
class Texture;

// Turns texture assets into pixels at a given size on a few worker threads, ahead of their first
// draw, so a new screen finds its pictures ready. Workers only read an asset's bytes (which never
// change) and make SDL surfaces, which are plain memory; the asset is held by the job and let go
// on the main thread. Whoever draws asks with Take: a finished raster is handed over, a queued
// one is taken out of the queue and made at once on the caller's thread, and only one a worker
// is making already is waited for. Only a picture the frame being drawn waits for is drawn in
// bands on several threads at once (see ImageDecoder); the others are drawn in one piece, as the
// bands and the whole they go into hold the picture twice for a moment.
//
// With a disk cache, a finished raster is kept on disk only, not in memory: reading it back costs
// about what handing over pixels in memory does (a copy of them), and pictures prepared for
// screens that may never show would otherwise hold megabytes each. Only a picture the frame being
// drawn waits for is handed over from memory before it is written, so that frame does not wait for
// the write.
//
// Pictures of a scene not loaded yet (PrepareFor::AnotherScene) are made only into the disk
// cache, one at a time, and only while no other job waits: they use the time a screen stands
// idle, so that the scene's first showing reads them from disk, and neither the frame being drawn
// nor the memory of the screen shown pays for them.
// Such a job outlives the asset's other holders (the laid-out copy it was seen in goes at once),
// and is forgotten once its raster is on disk; without a disk cache none is taken.
//
// With no threads nothing is made ahead: Submit keeps nothing and Take finds nothing, so the
// caller makes every raster itself, as it would without a pool. Sliced (the browser's one
// thread), the jobs are made one at a time as steps of the main loop's slices between frames
// (engine/core/Workers.h), in the same order and under the same rules as on the workers.
class RasterPool {
public:
    struct Raster {
        // ARGB8888; null when the image cannot be decoded. Shared, as a worker may still be writing
        // the pixels to disk when the frame that waited for them takes them.
        SharedSurface pixels;
        bool opaque = false;
        std::string error;  // why not, naming the file
        bool ahead = false;  // made by a worker, before anyone asked to draw it
        bool onDisk = false;  // made into the disk cache, not into `pixels`: read it from there
    };

    // `disk`, when given, must outlive the pool; workers read rasters from it and write theirs.
    RasterPool(int threads, RasterDiskCache* disk);
    ~RasterPool();
    RasterPool(const RasterPool&) = delete;
    RasterPool& operator=(const RasterPool&) = delete;

    // No workers: the jobs run as slices of the main loop.
    static constexpr int kSliced = -1;
    // The number of workers the machine affords: VESK_RASTER_THREADS when set (0 turns the pool
    // off), else kSliced where work cannot have threads, else one less than the cores, at most
    // three.
    static int DefaultThreads();

    int threads() const { return static_cast<int>(m_workers.size()); }

    // Asks for `texture` at width x height; asking again for a job already asked for does nothing,
    // but that it may become more pressing. An urgent job (PrepareFor::ThisFrame, a picture the
    // frame being drawn waits for) goes before the others, and from when one is asked for until
    // that frame is shown no other is started, so that the frame has the machine's cores (and its
    // memory) to itself.
    void Submit(const std::shared_ptr<Texture>& texture, int width, int height, PrepareFor use = PrepareFor::LaterScreen);
    // The raster asked for, made here if no worker has started it; none when it was never asked
    // for (or already taken). One a worker left in the disk cache comes back as onDisk.
    std::optional<Raster> Take(const Texture& texture, int width, int height);
    // The frame being drawn is shown: jobs for later may start again.
    void FrameShown();
    // Waits until every job asked for is finished and on disk (tests use it to draw only finished
    // rasters).
    void Drain();
    // Forgets finished rasters whose asset nobody else holds any more, and queued jobs for them
    // (but those for another scene); then, while the finished rasters in memory nobody took hold
    // more than kMaxReadyBytes, the oldest.
    void DropUnclaimed();
    static constexpr std::size_t kMaxReadyBytes = 16u << 20;
    std::size_t jobCount() const;
    // Pixels finished, held in memory and not taken yet.
    std::size_t readyBytes() const;

    // Makes a raster on the calling thread, through the disk cache when there is one.
    static Raster Make(const Texture& texture, int width, int height, RasterDiskCache* disk);

private:
    using Key = std::tuple<const Texture*, int, int>;
    enum class State { Queued, Running, Done };
    struct Job {
        std::shared_ptr<Texture> texture;
        State state = State::Queued;
        Raster raster;
        PrepareFor use = PrepareFor::LaterScreen;
    };

    void Work();
    // Whether a queued job may start now: an urgent one always, the others only while no frame
    // waits, another scene's one at a time.
    bool MayStart() const;
    // Starts the next job that may start and runs it; false when none may. Called locked.
    bool RunOne(std::unique_lock<std::mutex>& lock);
    void Run(std::unique_lock<std::mutex>& lock, std::map<Key, Job>::iterator found);
    // What a running job is for now: a screen may have asked for it since it was started (a job
    // forgotten meanwhile counts as another scene's, as nobody waits for it).
    PrepareFor UseOf(const Key& key) const;
    // Make without the write to disk; `fresh` says whether the pixels were decoded (not read).
    static Raster Decode(const Texture& texture, int width, int height, RasterDiskCache* disk, bool inBands, bool& fresh);

    RasterDiskCache* m_disk;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;  // a job was queued, or the pool stops
    std::condition_variable m_done;  // a job finished
    std::map<Key, Job> m_jobs;
    std::deque<Key> m_queue;  // oldest first; taken jobs stay until a worker skips them
    std::deque<Key> m_urgent;  // the same, for urgent jobs, which go first
    std::deque<Key> m_elsewhere;  // the same, for another scene's pictures, which go last
    int m_urgentRunning = 0;
    bool m_frameWaits = false;  // an urgent job was asked for since the last frame was shown
    int m_elsewhereRunning = 0;
    std::deque<Key> m_finished;  // in the order they were finished; taken ones are skipped
    std::size_t m_readyBytes = 0;
    int m_writing = 0;  // finished rasters being written to disk
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
    int m_sliceStep = 0;  // the main loop's step when sliced
};

}  // namespace engine
