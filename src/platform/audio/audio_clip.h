#pragma once
// Sound data: 16-bit PCM, interleaved by channel, with its rate. Loaded from WAV files under
// content/sounds, or made by code (a silent clip of a given length, or samples).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gw {

class AudioClip {
public:
    const std::string& name() const { return name_; }
    int frequency() const { return frequency_; }  // frames per second
    int channels() const { return channels_; }
    int frames() const { return static_cast<int>(samples_.size() / static_cast<size_t>(channels_)); }
    float length() const { return static_cast<float>(frames()) / static_cast<float>(frequency_); }
    const std::vector<int16_t>& samples() const { return samples_; }

    // content/sounds/FILE through ResourcePath::sound ("engine" reads "engine.wav" when the name has no
    // extension). Loaded once and shared; nullptr (with a log line) when refused, missing or malformed.
    static std::shared_ptr<const AudioClip> load(const std::string& file);
    // WAV bytes: PCM of 8, 16, 24 or 32 bits, or 32-bit float, 1 to 8 channels; converted to 16 bits.
    static std::shared_ptr<AudioClip> fromWav(const std::vector<uint8_t>& bytes, const std::string& name);
    // Silence of `seconds` (0 to 600).
    static std::shared_ptr<AudioClip> createSilent(const std::string& name, float seconds, int frequency = 44100,
                                                   int channels = 1);
    // Samples interleaved by channel; a trailing partial frame is dropped.
    static std::shared_ptr<AudioClip> fromSamples(const std::string& name, std::vector<int16_t> samples, int channels,
                                                  int frequency);
    static void add(const std::string& file, std::shared_ptr<const AudioClip> clip);  // make findable by load()
    static void clearCache();

private:
    std::string name_;
    int frequency_ = 44100;
    int channels_ = 1;
    std::vector<int16_t> samples_;
};

}  // namespace gw
