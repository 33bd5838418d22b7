/*
 * Ties sources and listeners in the scene to one audio back end per engine. A source turns its
 * fields into voice parameters and drives a voice that it creates on first need; the audio system
 * keeps a list of sources and pushes their parameters to the back end at each frame end. Listener
 * volume and pause are process-wide state that the system picks up there too. One-shot sounds get
 * voices of their own, which the system owns and destroys once they stop. A source pause and a
 * listener pause are tracked by separate flags, so that lifting one does not undo the other.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/log.h"
#include "platform/engine/time.h"

namespace gw {

GW_REGISTER_COMPONENT(AudioSource);
GW_REGISTER_COMPONENT(AudioListener);

namespace {

struct ListenerState {
    float volume = 1;
    bool pause = false;
    std::vector<AudioListener*> listeners;
};
ListenerState& ls() {
    static ListenerState s;
    return s;
}

std::function<std::unique_ptr<AudioBackend>()>& factory() {
    static std::function<std::unique_ptr<AudioBackend>()> f;
    return f;
}

AudioSystem& systemOf(const Component& c) { return AudioSystem::of(c.gameObject().engine()); }

}  // namespace

// ---- AudioSource -----------------------------------------------------------------------------------

void AudioSource::visit(FieldVisitor& v) {
    Behaviour::visit(v);
    v("clip", clipName);
    v("volume", volume);
    v("pitch", pitch);
    v("loop", loop);
    v("playOnAwake", playOnAwake);
    v("spatialBlend", spatialBlend);
    v("minDistance", minDistance);
    v("maxDistance", maxDistance);
    v("mute", mute);
    v("ignoreListenerPause", ignoreListenerPause);
    v("priority", priority);
}

// The flag is set before loading, so a missing file is tried and logged once rather than at every
// call. It also means that changing clipName afterwards has no effect here; use setClip().
std::shared_ptr<const AudioClip> AudioSource::clip() {
    if (!clipLoaded_) {
        clipLoaded_ = true;
        if (!clipName.empty()) clip_ = AudioClip::load(clipName);
    }
    return clip_;
}

void AudioSource::setClip(std::shared_ptr<const AudioClip> c) {
    // Marks the clip as settled even when it is null, so clip() does not load clipName over the
    // caller's choice.
    clipLoaded_ = true;
    clip_ = std::move(c);
    if (voice_) systemOf(*this).backend().setClip(voice_, clip_);
    userPaused_ = pausedByListener_ = false;
}

VoiceId AudioSource::ensureVoice() {
    if (!voice_) {
        AudioSystem& sys = systemOf(*this);
        // The source must be listed before it holds a voice: frameEnd() refreshes the voices of
        // listed sources, and the system's destructor clears their ids.
        sys.add(this);
        voice_ = sys.backend().createVoice();
        sys.backend().setClip(voice_, clip());
    }
    return voice_;
}

VoiceParams AudioSource::voiceParams() const {
    VoiceParams p;
    p.position = transform().position();
    // A muted source keeps its voice running at gain 0, so unmuting continues at the current
    // position. A NaN volume counts as 0.
    p.gain = mute ? 0.f : std::clamp(std::isfinite(volume) ? volume : 0.f, 0.f, 1.f);
    p.pitch = std::isfinite(pitch) && pitch > 0 ? pitch : 1e-3f;
    p.loop = loop;
    p.spatialBlend = std::clamp(spatialBlend, 0.f, 1.f);
    p.minDistance = std::max(minDistance, 0.f);
    // Keeps the range ordered: minDistance 10 with maxDistance 5 yields 10 and 10.
    p.maxDistance = std::max(maxDistance, p.minDistance);
    return p;
}

void AudioSource::onEnable() {
    systemOf(*this).add(this);
    // Testing clip() first keeps a source without a clip from logging play()'s warning whenever it
    // is enabled.
    if (playOnAwake && clip()) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() {
    AudioSystem& sys = systemOf(*this);
    sys.remove(this);
    if (voice_) sys.backend().destroyVoice(voice_);
    voice_ = 0;
}

void AudioSource::play() {
    if (!clip()) {
        Log::warning("AudioSource on " + gameObject().name() + ": no clip to play.");
        return;
    }
    AudioSystem& sys = systemOf(*this);
    const VoiceId v = ensureVoice();
    AudioBackend& b = sys.backend();
    b.setParams(v, voiceParams());
    b.play(v, 0);
    delayedStart_ = -1;
    userPaused_ = false;
    pausedByListener_ = false;
    // The voice is started and then held at once, so it begins when the listener pause ends. The
    // flag has to be set here, because applyPause() flags voices it finds playing and later
    // resumes flagged ones.
    if (AudioListener::pause() && !ignoreListenerPause) {
        b.pause(v);
        pausedByListener_ = true;
    }
}

void AudioSource::playDelayed(float seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) {
        play();
        return;
    }
    // The source may have no voice yet and so may not be listed; frameEnd() looks for due starts
    // in that list alone.
    systemOf(*this).add(this);
    delayedStart_ = Time::unscaledTime() + seconds;
}

void AudioSource::stop() {
    delayedStart_ = -1;
    userPaused_ = pausedByListener_ = false;
    if (voice_) systemOf(*this).backend().stop(voice_);
}

void AudioSource::pause() {
    if (!voice_) return;
    userPaused_ = true;
    systemOf(*this).backend().pause(voice_);
}

void AudioSource::unPause() {
    if (!voice_ || !userPaused_) return;
    userPaused_ = false;
    // While the listener pause is on, the voice stays paused and passes to the listener flag;
    // applyPause(false) then resumes it.
    if (AudioListener::pause() && !ignoreListenerPause)
        pausedByListener_ = true;
    else
        systemOf(*this).backend().resume(voice_);
}

void AudioSource::playOneShot(std::shared_ptr<const AudioClip> c, float volumeScale) {
    if (!c) {
        Log::warning("AudioSource on " + gameObject().name() + ": playOneShot without a clip.");
        return;
    }
    // A snapshot: frameEnd() does not refresh one-shot voices, so the sound keeps the position and
    // gain it had at this call.
    VoiceParams p = voiceParams();
    p.loop = false;
    p.gain = std::clamp(p.gain * (std::isfinite(volumeScale) ? volumeScale : 0.f), 0.f, 1.f);
    systemOf(*this).playOneShot(std::move(c), p, ignoreListenerPause);
}

bool AudioSource::isPlaying() const {
    if (!voice_) return false;
    // Looks the service up without creating it, unlike systemOf(), so a query does not bring an
    // audio system into being.
    auto* sys = gameObject().engine().service<AudioSystem>();
    if (!sys) return false;
    const VoiceState s = sys->backend().state(voice_);
    return s == VoiceState::Playing || (s == VoiceState::Paused && pausedByListener_ && !userPaused_);
}

float AudioSource::time() const {
    if (!voice_) return 0;
    auto* sys = gameObject().engine().service<AudioSystem>();
    return sys ? sys->backend().playbackTime(voice_) : 0.f;
}

void AudioSource::setTime(float seconds) {
    if (voice_) systemOf(*this).backend().seek(voice_, seconds);
}

// ---- AudioListener ---------------------------------------------------------------------------------

void AudioListener::onEnable() {
    auto& l = ls().listeners;
    // Removing before appending keeps one entry per listener and moves a re-enabled one to the
    // back, where active() looks first.
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
    l.push_back(this);
}

void AudioListener::onDisable() {
    auto& l = ls().listeners;
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

float AudioListener::volume() { return ls().volume; }
void AudioListener::setVolume(float v) { ls().volume = std::clamp(std::isfinite(v) ? v : 0.f, 0.f, 1.f); }
bool AudioListener::pause() { return ls().pause; }
void AudioListener::setPause(bool on) { ls().pause = on; }

AudioListener* AudioListener::active() {
    auto& l = ls().listeners;
    for (auto it = l.rbegin(); it != l.rend(); ++it)
        if ((*it)->alive() && (*it)->isActiveAndEnabled()) return *it;
    return nullptr;
}

// ---- AudioSystem -----------------------------------------------------------------------------------

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
    if (!backend_) backend_ = std::make_unique<SilentAudioBackend>();
}

AudioSystem::~AudioSystem() {
    // Sources can outlive the system. A zeroed id keeps them from passing a dead voice to whatever
    // back end comes next.
    for (AudioSource* s : sources_) s->voice_ = 0;
}

AudioSystem& AudioSystem::of(Engine& engine) {
    if (auto* s = engine.service<AudioSystem>()) return *s;
    std::unique_ptr<AudioBackend> b = factory() ? factory()() : nullptr;
    return engine.addService(std::make_unique<AudioSystem>(std::move(b)));
}

void AudioSystem::setBackendFactory(std::function<std::unique_ptr<AudioBackend>()> f) { factory() = std::move(f); }

void AudioSystem::add(AudioSource* s) {
    if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}

void AudioSystem::remove(AudioSource* s) { sources_.erase(std::remove(sources_.begin(), sources_.end(), s), sources_.end()); }

void AudioSystem::componentDestroyed(Component& c) {
    if (auto* s = dynamic_cast<AudioSource*>(&c)) remove(s);
}

VoiceId AudioSystem::playOneShot(std::shared_ptr<const AudioClip> clip, const VoiceParams& p, bool ignorePause) {
    const VoiceId v = backend_->createVoice();
    backend_->setClip(v, std::move(clip));
    backend_->setParams(v, p);
    backend_->play(v, 0);
    if (paused_ && !ignorePause) backend_->pause(v);
    oneShots_.push_back({v, ignorePause});
    return v;
}

void AudioSystem::applyPause(bool paused) {
    paused_ = paused;
    for (AudioSource* s : sources_) {
        if (!s->voice_ || s->ignoreListenerPause) continue;
        if (paused) {
            // Voices that are stopped or paused by the user are left unflagged, so the end of the
            // listener pause does not start them.
            if (backend_->state(s->voice_) == VoiceState::Playing) {
                backend_->pause(s->voice_);
                s->pausedByListener_ = true;
            }
        } else if (s->pausedByListener_) {
            s->pausedByListener_ = false;
            if (!s->userPaused_) backend_->resume(s->voice_);
        }
    }
    for (const auto& o : oneShots_) {
        if (o.ignorePause) continue;
        if (paused)
            backend_->pause(o.voice);
        else
            backend_->resume(o.voice);
    }
}

void AudioSystem::frameEnd() {
    // The pause change comes first, so that sounds are held before this frame's update() runs.
    if (AudioListener::pause() != paused_) applyPause(AudioListener::pause());

    ListenerParams lp;
    lp.gain = AudioListener::volume();
    if (AudioListener* l = AudioListener::active()) {
        const Transform& t = l->transform();
        lp.position = t.position();
        lp.forward = t.forward();
        lp.up = t.up();
    }
    backend_->setListener(lp);

    const double now = Time::unscaledTime();
    for (size_t i = 0; i < sources_.size(); ++i) {  // by index: play() may add to the list
        AudioSource* s = sources_[i];
        if (s->delayedStart_ >= 0 && now >= s->delayedStart_) s->play();
        if (s->voice_) backend_->setParams(s->voice_, s->voiceParams());
    }

    backend_->update(Time::unscaledDeltaTime());

    for (auto it = oneShots_.begin(); it != oneShots_.end();) {
        // A paused one-shot is not Stopped, so it survives a listener pause and is collected after
        // it has played out.
        if (backend_->state(it->voice) == VoiceState::Stopped) {
            backend_->destroyVoice(it->voice);
            it = oneShots_.erase(it);
        } else {
            ++it;
        }
    }
}

void AudioSystem::quit() {
    // One-shot voices belong to no source, so nobody else would destroy them.
    for (const auto& o : oneShots_) backend_->destroyVoice(o.voice);
    oneShots_.clear();
}

}  // namespace gw
