#include "platform/video_player.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/sound_output.h"
#include "platform/sound_ring.h"

namespace {

constexpr const char* kModule = "ofVideoPlayer";
// Frames decoded ahead of the playhead.
constexpr size_t kFramesAhead = 3;

uint64_t steadyNanos() {
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

std::string avErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, text, sizeof(text));
    return text;
}

// Sound decoded ahead of the clock is kept up to this many seconds.
constexpr double kSoundSeconds = 2.0;
// Rate and channels of the sound when no output device says otherwise.
constexpr unsigned kSoundRate = 48000;
constexpr unsigned kSoundChannels = 2;

struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

}  // namespace

// ---- Decoder: owns the FFmpeg objects and the decode thread ----

class ofVideoPlayer::Decoder {
public:
    // What the main thread takes from the queue.
    struct Take {
        bool taken = false;
        double time = 0.0;
        // Every frame of the stream has been decoded and taken.
        bool atEnd = false;
        bool queueEmpty = true;
    };

    ~Decoder() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        sws_freeContext(sws_);
        swr_free(&swr_);
        av_channel_layout_uninit(&swrLayout_);
        avcodec_free_context(&soundCodec_);
        avcodec_free_context(&codec_);
        avformat_close_input(&format_);
    }

    bool open(const std::string& fullPath, bool rgba, std::string& error) {
        channels_ = rgba ? 4 : 3;
        AVDictionary* options = nullptr;
        // Only local files, also for the files a container names (playlists,
        // concatenation lists), so a composition can never reach the network.
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        int r = avformat_open_input(&format_, ("file:" + fullPath).c_str(), nullptr, &options);
        av_dict_free(&options);
        if (r < 0) {
            error = "cannot open: " + avErrorText(r);
            return false;
        }
        r = avformat_find_stream_info(format_, nullptr);
        if (r < 0) {
            error = "cannot read stream information: " + avErrorText(r);
            return false;
        }
        const AVCodec* decoder = nullptr;
        videoIndex_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (videoIndex_ < 0 || decoder == nullptr) {
            error = "no decodable video stream";
            return false;
        }
        hasAudio = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
        AVStream* stream = format_->streams[videoIndex_];
        codec_ = avcodec_alloc_context3(decoder);
        if (codec_ == nullptr || avcodec_parameters_to_context(codec_, stream->codecpar) < 0) {
            error = "cannot set up the decoder";
            return false;
        }
        codec_->thread_count = 0;
        r = avcodec_open2(codec_, decoder, nullptr);
        if (r < 0) {
            error = "cannot open the decoder: " + avErrorText(r);
            return false;
        }
        width = codec_->width;
        height = codec_->height;
        // Pictures beyond what a texture can hold are refused before any decoding.
        if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
            error = "unusable picture size " + std::to_string(width) + "x" + std::to_string(height);
            return false;
        }
        timeBase_ = av_q2d(stream->time_base);
        startPts_ = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        frameDuration = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 1.0 / 30.0;
        if (!(frameDuration > 0.0) || frameDuration > 10.0) frameDuration = 1.0 / 30.0;
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
            duration = double(stream->duration) * timeBase_;
        } else if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0) {
            duration = double(format_->duration) / AV_TIME_BASE;
        }
        frameCount = stream->nb_frames > 0 && stream->nb_frames < INT32_MAX ? int(stream->nb_frames) : 0;
        return true;
    }

    // Sets up decoding the movie's sound into the ring, before start().
    bool openSound(std::shared_ptr<SoundRing> ring, std::string& error) {
        const AVCodec* decoder = nullptr;
        const int index = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, videoIndex_, &decoder, 0);
        if (index < 0 || decoder == nullptr) {
            error = "no decodable sound stream";
            return false;
        }
        AVStream* stream = format_->streams[index];
        soundCodec_ = avcodec_alloc_context3(decoder);
        if (soundCodec_ == nullptr || avcodec_parameters_to_context(soundCodec_, stream->codecpar) < 0 ||
            avcodec_open2(soundCodec_, decoder, nullptr) < 0) {
            avcodec_free_context(&soundCodec_);
            error = "cannot open the sound decoder";
            return false;
        }
        soundIndex_ = index;
        soundTimeBase_ = av_q2d(stream->time_base);
        ring_ = std::move(ring);
        return true;
    }

    void start() { thread_ = std::thread([this] { run(); }); }

    // Whether sound is decoded (into the ring) or skipped.
    void setSoundWanted(bool wanted) { soundWanted_ = wanted; }

    void requestSeek(double seconds, bool forward) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            seekTarget_ = seconds;
            seekPending_ = true;
            forward_ = forward;
            eof_ = false;
            ++generation_;
            recycleQueue();
        }
        wake_.notify_all();
    }

    void setForward(bool forward) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (forward_ == forward) return;
            forward_ = forward;
        }
        wake_.notify_all();
    }

    bool seekInFlight() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return seekPending_ || seeking_ || (!queue_.empty() && queue_.front().seekResult);
    }

    // Forward: the newest queued frame due at `clock` (or the first frame of the
    // stream, or a seek's result, whatever the clock). Backward: only a seek's result.
    Take take(double clock, bool forward, bool nothingShown, ofPixels& out) {
        Take result;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const double due = clock + frameDuration * 0.5;
            while (!queue_.empty()) {
                Frame& front = queue_.front();
                const bool dueNow = front.seekResult || nothingShown || (forward && front.time <= due);
                if (!dueNow) break;
                std::swap(out, front.pixels);
                result.taken = true;
                result.time = front.time;
                nothingShown = false;
                pool_.push_back(std::move(front.pixels));
                queue_.pop_front();
                if (result.taken && !forward) break;
            }
            result.queueEmpty = queue_.empty();
            result.atEnd = eof_ && queue_.empty() && !seekPending_ && !seeking_;
        }
        wake_.notify_all();
        return result;
    }

    int width = 0;
    int height = 0;
    double duration = 0.0;
    int frameCount = 0;
    double frameDuration = 1.0 / 30.0;
    bool hasAudio = false;

private:
    struct Frame {
        ofPixels pixels;
        double time = 0.0;
        bool seekResult = false;
    };

    // With the mutex held.
    void recycleQueue() {
        for (Frame& f : queue_) pool_.push_back(std::move(f.pixels));
        queue_.clear();
    }

    void run() {
        FramePtr frame(av_frame_alloc());
        AVPacket* packet = av_packet_alloc();
        while (frame && packet) {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] {
                return stop_ || seekPending_ || (forward_ && !eof_ && queue_.size() < kFramesAhead);
            });
            if (stop_) break;
            if (seekPending_) {
                const double target = seekTarget_;
                const uint64_t generation = generation_;
                seekPending_ = false;
                seeking_ = true;
                lock.unlock();
                seekTo(target, generation, *frame, packet);
                lock.lock();
                seeking_ = false;
                continue;
            }
            const uint64_t generation = generation_;
            lock.unlock();
            const bool got = decodeNext(*frame, packet);
            if (!got) {
                markEnd(generation);
                continue;
            }
            const double time = frameTime(*frame);
            publish(*frame, time, false, generation);
        }
        av_packet_free(&packet);
    }

    // Reads and decodes until a frame comes out; false at the end of the
    // stream or when the rest of it cannot be read.
    bool decodeNext(AVFrame& frame, AVPacket* packet) {
        for (;;) {
            const int r = avcodec_receive_frame(codec_, &frame);
            if (r == 0) return true;
            if (r != AVERROR(EAGAIN)) return false;
            if (flushing_) return false;
            if (av_read_frame(format_, packet) < 0) {
                // Drain what the decoder still holds.
                avcodec_send_packet(codec_, nullptr);
                flushing_ = true;
                continue;
            }
            if (packet->stream_index == videoIndex_) {
                // A damaged packet is skipped; the decoder goes on with the next one.
                avcodec_send_packet(codec_, packet);
            } else if (packet->stream_index == soundIndex_ && soundIndex_ >= 0) {
                decodeSound(packet);
            }
            av_packet_unref(packet);
        }
    }

    double frameTime(const AVFrame& frame) {
        int64_t ts = frame.best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE) ts = frame.pts;
        const double t = ts == AV_NOPTS_VALUE ? lastTime_ + frameDuration : double(ts - startPts_) * timeBase_;
        lastTime_ = t;
        return t;
    }

    // Seeks to the key frame at or before the target and decodes up to the frame
    // under it; that frame is published as the seek's result. Going forwards, the
    // frame after it follows into the queue.
    void seekTo(double target, uint64_t generation, AVFrame& frame, AVPacket* packet) {
        const int64_t ts = startPts_ + int64_t(std::max(target, 0.0) / timeBase_);
        if (av_seek_frame(format_, videoIndex_, ts, AVSEEK_FLAG_BACKWARD) < 0) {
            av_seek_frame(format_, videoIndex_, startPts_, AVSEEK_FLAG_BACKWARD);
        }
        avcodec_flush_buffers(codec_);
        flushing_ = false;
        if (soundCodec_ != nullptr) {
            avcodec_flush_buffers(soundCodec_);
            // What was decoded before the seek belongs to the old position.
            ring_->clear();
        }
        FramePtr kept(av_frame_alloc());
        bool haveKept = false;
        double keptTime = 0.0;
        const double limit = target + frameDuration * 0.5;
        for (;;) {
            if (generation_.load() != generation) return;
            if (!decodeNext(frame, packet)) {
                if (haveKept) publish(*kept, keptTime, true, generation);
                markEnd(generation);
                return;
            }
            const double time = frameTime(frame);
            if (time <= limit) {
                av_frame_unref(kept.get());
                av_frame_move_ref(kept.get(), &frame);
                haveKept = true;
                keptTime = time;
                continue;
            }
            if (haveKept) {
                publish(*kept, keptTime, true, generation);
                if (forwardNow()) publish(frame, time, false, generation);
            } else {
                publish(frame, time, true, generation);
            }
            av_frame_unref(&frame);
            return;
        }
    }

    bool forwardNow() {
        std::lock_guard<std::mutex> lock(mutex_);
        return forward_;
    }

    void markEnd(uint64_t generation) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (generation_ == generation) eof_ = true;
    }

    // Converts a decoded frame and queues it, unless a seek made it stale.
    void publish(const AVFrame& frame, double time, bool seekResult, uint64_t generation) {
        ofPixels pixels;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (generation_ != generation) return;
            if (!pool_.empty()) {
                pixels = std::move(pool_.back());
                pool_.pop_back();
            }
        }
        if (pixels.getWidth() != width || pixels.getHeight() != height || pixels.getNumChannels() != channels_) {
            pixels.allocate(width, height, channels_);
        }
        const AVPixelFormat target = channels_ == 4 ? AV_PIX_FMT_RGBA : AV_PIX_FMT_RGB24;
        sws_ = sws_getCachedContext(sws_, frame.width, frame.height, AVPixelFormat(frame.format), width, height, target,
                                    SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (sws_ == nullptr || frame.width <= 0 || frame.height <= 0) return;
        uint8_t* dst[4] = {pixels.getData(), nullptr, nullptr, nullptr};
        int dstStride[4] = {width * channels_, 0, 0, 0};
        sws_scale(sws_, frame.data, frame.linesize, 0, frame.height, dst, dstStride);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (generation_ != generation) return;
            queue_.push_back(Frame{std::move(pixels), time, seekResult});
        }
    }

    // Decodes a sound packet and writes its samples, converted to the ring's
    // rate and channels, at their media time; skipped while sound is not wanted.
    void decodeSound(const AVPacket* packet) {
        const bool wanted = soundWanted_.load();
        if (wanted != soundWasWanted_) {
            // Sound resumes from the packets that come now, with no leftovers.
            avcodec_flush_buffers(soundCodec_);
            swr_free(&swr_);
            soundWasWanted_ = wanted;
        }
        if (!wanted || !soundFrame_) return;
        if (avcodec_send_packet(soundCodec_, packet) < 0) return;
        while (avcodec_receive_frame(soundCodec_, soundFrame_.get()) == 0) {
            AVFrame& frame = *soundFrame_;
            int64_t ts = frame.best_effort_timestamp;
            if (ts == AV_NOPTS_VALUE) ts = frame.pts;
            const double time = ts == AV_NOPTS_VALUE ? soundNextTime_
                                                     : double(ts) * soundTimeBase_ - double(startPts_) * timeBase_;
            if (frame.sample_rate > 0) soundNextTime_ = time + double(frame.nb_samples) / frame.sample_rate;
            if (soundWanted_ && resamplerFor(frame)) {
                const int most = swr_get_out_samples(swr_, frame.nb_samples);
                if (most > 0) {
                    soundBuffer_.resize(size_t(most) * ring_->channels());
                    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(soundBuffer_.data())};
                    const int made = swr_convert(swr_, out, most, const_cast<const uint8_t**>(frame.extended_data),
                                                 frame.nb_samples);
                    if (made > 0) ring_->write(soundBuffer_.data(), size_t(made), time);
                }
            }
            av_frame_unref(&frame);
        }
    }

    // A resampler from the frame's format to the ring's, made again whenever
    // the stream's format changes; false for a frame it cannot convert.
    bool resamplerFor(const AVFrame& frame) {
        if (frame.ch_layout.nb_channels <= 0 || frame.sample_rate <= 0 || frame.nb_samples <= 0) return false;
        if (swr_ != nullptr && frame.format == swrFormat_ && frame.sample_rate == swrRate_ &&
            av_channel_layout_compare(&frame.ch_layout, &swrLayout_) == 0) {
            return true;
        }
        swr_free(&swr_);
        av_channel_layout_uninit(&swrLayout_);
        AVChannelLayout in{};
        if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
            av_channel_layout_default(&in, frame.ch_layout.nb_channels);
        } else if (av_channel_layout_copy(&in, &frame.ch_layout) < 0) {
            return false;
        }
        AVChannelLayout out{};
        av_channel_layout_default(&out, int(ring_->channels()));
        const bool ok = swr_alloc_set_opts2(&swr_, &out, AV_SAMPLE_FMT_FLT, int(ring_->sampleRate()), &in,
                                            AVSampleFormat(frame.format), frame.sample_rate, 0, nullptr) >= 0 &&
                        swr_init(swr_) >= 0;
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        if (!ok) {
            swr_free(&swr_);
            return false;
        }
        swrFormat_ = frame.format;
        swrRate_ = frame.sample_rate;
        av_channel_layout_copy(&swrLayout_, &frame.ch_layout);
        return true;
    }

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    SwsContext* sws_ = nullptr;
    // The sound: set up before the thread starts, then the decode thread's.
    AVCodecContext* soundCodec_ = nullptr;
    int soundIndex_ = -1;
    double soundTimeBase_ = 0.0;
    std::shared_ptr<SoundRing> ring_;
    SwrContext* swr_ = nullptr;
    int swrFormat_ = -1;
    int swrRate_ = 0;
    AVChannelLayout swrLayout_{};
    FramePtr soundFrame_{av_frame_alloc()};
    std::vector<float> soundBuffer_;
    double soundNextTime_ = 0.0;
    bool soundWasWanted_ = false;
    // Written by the main thread.
    std::atomic<bool> soundWanted_{false};
    int videoIndex_ = -1;
    int channels_ = 4;
    double timeBase_ = 0.0;
    int64_t startPts_ = 0;
    // Decode thread only.
    bool flushing_ = false;
    double lastTime_ = 0.0;

    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    // Guarded by mutex_ (generation_ is also read without it by the decode thread
    // to abandon a seek that a newer one replaced).
    bool stop_ = false;
    bool seekPending_ = false;
    bool seeking_ = false;
    bool forward_ = true;
    bool eof_ = false;
    double seekTarget_ = 0.0;
    std::atomic<uint64_t> generation_{0};
    std::deque<Frame> queue_;
    std::vector<ofPixels> pool_;
};

// ---- Player ----

ofVideoPlayer::ofVideoPlayer() = default;
ofVideoPlayer::~ofVideoPlayer() { close(); }

void ofVideoPlayer::setPixelFormat(ofPixelFormat format) { pixelFormat_ = format; }

bool ofVideoPlayer::load(const std::string& path) {
    close();
    // The player logs its own line for a file it cannot use; FFmpeg's warnings
    // about damaged input would repeat for every bad packet.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_ERROR);
        return true;
    }();
    (void)quiet;
    error_.clear();
    const std::string fullPath = ofToDataPath(path, true);
    auto decoder = std::make_unique<Decoder>();
    std::string why;
    bool ok = false;
    try {
        // Only a regular file (a link is followed): a FIFO would hold the
        // thread in open() and a device would stream without end.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(fullPath, ec)) {
            why = std::filesystem::exists(fullPath, ec) ? "not a regular file" : "no such file";
        } else {
            ok = decoder->open(fullPath, pixelFormat_ == OF_PIXELS_RGBA, why);
        }
    } catch (const std::exception& e) {
        why = e.what();
    }
    if (!ok) {
        error_ = why.empty() ? "cannot open" : why;
        ofLogError(kModule) << fullPath << ": " << error_;
        return false;
    }
    decoder_ = std::move(decoder);
    soundProblem_.clear();
    if (decoder_->hasAudio) {
        if (soundOutputEnabled_) soundOutput_ = SoundOutput::acquire(soundProblem_);
        const unsigned rate = soundOutput_ ? soundOutput_->sampleRate() : kSoundRate;
        const unsigned channels = soundOutput_ ? soundOutput_->channels() : kSoundChannels;
        auto ring = std::make_shared<SoundRing>(channels, rate, kSoundSeconds);
        std::string why;
        if (decoder_->openSound(ring, why)) {
            sound_ = std::move(ring);
            if (soundOutput_) soundOutput_->add(sound_);
        } else {
            soundProblem_ = "Sound cannot be decoded (" + why + ")";
            soundOutput_.reset();
        }
        if (!soundProblem_.empty()) ofLogNotice(kModule) << fullPath << ": " << getAudioStatus();
    }
    syncSound();
    decoder_->start();
    return true;
}

void ofVideoPlayer::close() {
    if (soundOutput_ && sound_) soundOutput_->remove(sound_.get());
    soundOutput_.reset();
    decoder_.reset();
    sound_.reset();
    pixels_.clear();
    texture_.clear();
    textureStale_ = false;
    frameNew_ = false;
    paused_ = true;
    done_ = false;
    clock_ = 0.0;
    shownTime_ = -1.0;
    lastUpdateNanos_ = 0;
    streamEnded_ = false;
    atEndShown_ = false;
    soundProblem_.clear();
}

bool ofVideoPlayer::isLoaded() const { return decoder_ != nullptr; }
bool ofVideoPlayer::isPlaying() const { return decoder_ && !paused_ && !done_; }

void ofVideoPlayer::play() {
    if (!decoder_) return;
    if (done_) {
        done_ = false;
        clock_ = speed_ >= 0.0f ? 0.0 : decoder_->duration;
        shownTime_ = -1.0;
        decoder_->requestSeek(clock_, speed_ >= 0.0f);
    }
    paused_ = false;
    syncSound();
}

void ofVideoPlayer::stop() {
    paused_ = true;
    setPosition(0.0f);
}

void ofVideoPlayer::setPaused(bool paused) {
    paused_ = paused;
    syncSound();
}
void ofVideoPlayer::setLoopState(ofLoopType state) { loopState_ = state; }
void ofVideoPlayer::setVolume(float volume) {
    volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    syncSound();
}

void ofVideoPlayer::setSpeed(float speed) {
    if (!std::isfinite(speed)) return;
    speed_ = speed;
    if (decoder_) decoder_->setForward(speed_ >= 0.0f);
    syncSound();
}

void ofVideoPlayer::syncSound() {
    if (!decoder_ || !sound_) return;
    // Sound is not stretched or reversed: any speed but forward x1 drops it.
    // Nor is it decoded when nobody would take it.
    const bool taken = soundOutput_ != nullptr || !soundOutputEnabled_;
    const bool wanted = taken && !paused_ && !done_ && std::fabs(speed_ - 1.0f) < 0.001f && volume_ > 0.0f;
    decoder_->setSoundWanted(wanted);
    if (!wanted) sound_->clear();
    sound_->setGain(volume_);
    // The clock runs only once the frame it waits for is on show.
    sound_->setClock(clock_, steadyNanos(), speed_, wanted && shownTime_ >= 0.0);
}

std::string ofVideoPlayer::getAudioStatus() const {
    if (!decoder_ || !decoder_->hasAudio) return "";
    if (!soundProblem_.empty()) return soundProblem_ + ": playing silent";
    if (soundOutput_ && !soundOutput_->running()) return "Sound output stopped: playing silent";
    if (std::fabs(speed_ - 1.0f) >= 0.001f) return "Sound plays only forwards at normal speed";
    if (!soundOutput_) return "Sound output off";
    return "Sound through " + soundOutput_->deviceName();
}

size_t ofVideoPlayer::readSound(float* out, size_t frames) {
    return sound_ ? sound_->mixInto(out, frames, steadyNanos()) : 0;
}
unsigned ofVideoPlayer::getSoundRate() const { return sound_ ? sound_->sampleRate() : 0; }
unsigned ofVideoPlayer::getSoundChannels() const { return sound_ ? sound_->channels() : 0; }
uint64_t ofVideoPlayer::getSoundFramesPlayed() const { return sound_ ? sound_->framesRead() : 0; }

float ofVideoPlayer::getPosition() const {
    if (!decoder_ || decoder_->duration <= 0.0) return -1.0f;
    return float(std::clamp(clock_ / decoder_->duration, 0.0, 1.0));
}

void ofVideoPlayer::setPosition(float fraction) {
    if (!decoder_ || !std::isfinite(fraction)) return;
    ++seekCount_;
    clock_ = double(std::clamp(fraction, 0.0f, 1.0f)) * std::max(decoder_->duration, 0.0);
    done_ = false;
    atEndShown_ = false;
    // The frame on show belongs to the old position: the clock must not be held
    // back to it while the seek is decoded.
    shownTime_ = -1.0;
    decoder_->requestSeek(clock_, speed_ >= 0.0f);
    if (sound_) sound_->clear();
    syncSound();
}

float ofVideoPlayer::getDuration() const { return decoder_ ? float(decoder_->duration) : 0.0f; }
int ofVideoPlayer::getTotalNumFrames() const { return decoder_ ? decoder_->frameCount : 0; }
float ofVideoPlayer::getWidth() const { return decoder_ ? float(decoder_->width) : 0.0f; }
float ofVideoPlayer::getHeight() const { return decoder_ ? float(decoder_->height) : 0.0f; }

ofTexture& ofVideoPlayer::getTexture() {
    if (textureStale_ && pixels_.isAllocated()) {
        texture_.loadData(pixels_);
        textureStale_ = false;
    }
    return texture_;
}

void ofVideoPlayer::update() {
    frameNew_ = false;
    if (!decoder_) return;
    advance();
    syncSound();
}

void ofVideoPlayer::advance() {
    const uint64_t now = steadyNanos();
    const double dt = lastUpdateNanos_ == 0 ? 0.0 : double(now - lastUpdateNanos_) / 1e9;
    lastUpdateNanos_ = now;
    const bool forward = speed_ >= 0.0f;
    const double duration = decoder_->duration;
    const double frame = decoder_->frameDuration;
    // After a seek the clock waits for the frame it asked for, as it does for a
    // decoder that lags (below), instead of running away from it.
    // A stream that ends without a frame (damaged past its header) lets it run on.
    if (!paused_ && !done_ && (shownTime_ >= 0.0 || streamEnded_)) clock_ += dt * double(speed_);

    const Decoder::Take took = decoder_->take(clock_, forward, shownTime_ < 0.0, pixels_);
    streamEnded_ = took.atEnd;
    if (took.taken) {
        shownTime_ = took.time;
        frameNew_ = true;
        textureStale_ = true;
    }
    if (paused_ || done_) return;

    if (forward) {
        // The clock never runs more than a frame ahead of a decoder that lags,
        // so slow decoding plays every frame late instead of skipping to the end.
        if (!took.atEnd && took.queueEmpty && shownTime_ >= 0.0 && clock_ > shownTime_ + 2.0 * frame) {
            clock_ = shownTime_ + 2.0 * frame;
        }
        const double end = duration > 0.0 ? duration : shownTime_ + frame;
        if (took.atEnd && clock_ >= end) {
            // The end is reported for one update before the clock wraps, so a
            // caller that reads the position once a frame always sees it.
            if (loopState_ == OF_LOOP_NORMAL && !atEndShown_) {
                clock_ = end;
                atEndShown_ = true;
            } else if (loopState_ == OF_LOOP_NORMAL) {
                atEndShown_ = false;
                clock_ = 0.0;
                shownTime_ = -1.0;
                decoder_->requestSeek(0.0, true);
            } else if (loopState_ == OF_LOOP_PALINDROME) {
                clock_ = std::max(end - frame, 0.0);
                setSpeed(-speed_);
            } else {
                clock_ = end;
                done_ = true;
            }
        }
    } else {
        if (clock_ <= 0.0) {
            if (loopState_ == OF_LOOP_NORMAL && duration > 0.0 && !atEndShown_) {
                clock_ = 0.0;
                atEndShown_ = true;
            } else if (loopState_ == OF_LOOP_NORMAL && duration > 0.0) {
                atEndShown_ = false;
                clock_ = duration;
            } else if (loopState_ == OF_LOOP_PALINDROME) {
                clock_ = 0.0;
                shownTime_ = -1.0;
                setSpeed(-speed_);
                decoder_->requestSeek(0.0, true);
                return;
            } else {
                clock_ = 0.0;
                done_ = true;
            }
        }
        if (!decoder_->seekInFlight() && (shownTime_ < 0.0 || std::fabs(clock_ - shownTime_) > frame * 0.5)) {
            decoder_->requestSeek(clock_, false);
        }
    }
}
