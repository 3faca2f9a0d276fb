// A small MP3 player over SDL2_mixer for the voice samples: load a file, play it from the
// start, pause, stop, and tell whether it is playing. The sound device is opened once per
// process, on first use; without one the player logs one WARNING line (on the "app" logger)
// for the process and stays silent, and every call is a harmless no-op.
#pragma once

#include <QString>

namespace audio {

class Mp3Player {
public:
    Mp3Player();  // opens the sound device when no player has yet
    ~Mp3Player();
    Mp3Player(const Mp3Player&) = delete;
    Mp3Player& operator=(const Mp3Player&) = delete;

    // Whether the sound device is open (false: nothing will be heard).
    bool available() const;

    // Loads a file in place of the current one (stopping it); false when it cannot be read
    // or there is no device.
    bool load(const QString& path);
    void play();   // the loaded file from its start
    void pause();  // keeps the position; play() starts over
    void stop();
    void unload();  // stops and lets go of the file
    bool is_playing() const;  // playing and not paused

private:
    void* music_ = nullptr;  // Mix_Music*
};

}  // namespace audio
