/*
 * Plays one MP3 at a time for the voice samples through SDL2_mixer. open_device() loads the
 * library into g_mix and opens the device once per process, and every Mp3Player method checks its
 * answer before touching g_mix. Each player holds at most one Mix_Music in music_. All players
 * share SDL_mixer's single music channel, so a halt or pause from any player acts on whatever
 * music is playing.
 */
#include "platform/audio/mp3_player.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <QFile>
#include <mutex>

#include "platform/log.h"
#include "platform/shared_library.h"

namespace audio {

namespace {

// SDL2_mixer (and SDL2 through it), opened with the sound device on first use: the program
// does not load them at start.
struct Mixer {
    decltype(&::SDL_SetHint) set_hint = nullptr;
    decltype(&::SDL_InitSubSystem) init_subsystem = nullptr;
    decltype(&::SDL_GetError) get_error = nullptr;
    decltype(&::Mix_Init) init = nullptr;
    decltype(&::Mix_OpenAudio) open_audio = nullptr;
    decltype(&::Mix_LoadMUS) load_music = nullptr;
    decltype(&::Mix_FreeMusic) free_music = nullptr;
    decltype(&::Mix_PlayMusic) play_music = nullptr;
    decltype(&::Mix_HaltMusic) halt_music = nullptr;
    decltype(&::Mix_PauseMusic) pause_music = nullptr;
    decltype(&::Mix_PlayingMusic) playing_music = nullptr;
    decltype(&::Mix_PausedMusic) paused_music = nullptr;

    bool bind(SharedLibrary& lib) {
        return lib.bind(set_hint, "SDL_SetHint") && lib.bind(init_subsystem, "SDL_InitSubSystem") &&
               lib.bind(get_error, "SDL_GetError") && lib.bind(init, "Mix_Init") &&
               lib.bind(open_audio, "Mix_OpenAudio") && lib.bind(load_music, "Mix_LoadMUS") &&
               lib.bind(free_music, "Mix_FreeMusic") && lib.bind(play_music, "Mix_PlayMusic") &&
               lib.bind(halt_music, "Mix_HaltMusic") && lib.bind(pause_music, "Mix_PauseMusic") &&
               lib.bind(playing_music, "Mix_PlayingMusic") && lib.bind(paused_music, "Mix_PausedMusic");
    }
};
Mixer g_mix;  // usable once open_device() said true

// Opened once for the process; SDL_mixer's music channel is process-wide as well.
bool open_device() {
    static std::once_flag once;
    // When loading or any later step fails, ok stays false and g_mix may be only partly bound.
    // That is why every caller goes through available() rather than g_mix's pointers.
    static bool ok = false;
    std::call_once(once, [] {
        QString why;
        static auto& lib = *new SharedLibrary();
        if (!lib.open({"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"}) || !g_mix.bind(lib)) {
            why = lib.error();
        } else {
            // the program keeps its own signal handling
            g_mix.set_hint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
            if (g_mix.init_subsystem(SDL_INIT_AUDIO) != 0) {
                why = QString::fromUtf8(g_mix.get_error());
            } else {
                // Mix_Init's result is not checked; only an SDL audio failure or a Mix_OpenAudio
                // failure keeps the device closed. Output is 44100 Hz stereo with a 2048-sample
                // buffer.
                g_mix.init(MIX_INIT_MP3);
                if (g_mix.open_audio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0)
                    why = QString::fromUtf8(g_mix.get_error());
            }
        }
        ok = why.isEmpty();
        if (!ok)
            logging::get(QStringLiteral("app")).warning(
                QStringLiteral("소리 장치를 열 수 없어 음성 샘플을 재생하지 않습니다: ") + why);
    });
    return ok;
}

Mix_Music* as_music(void* p) { return static_cast<Mix_Music*>(p); }

}  // namespace

Mp3Player::Mp3Player() { open_device(); }

Mp3Player::~Mp3Player() {
    stop();
    if (music_) g_mix.free_music(as_music(music_));
}

bool Mp3Player::available() const { return open_device(); }

bool Mp3Player::load(const QString& path) {
    if (!available()) return false;
    // The music is halted before it is freed, so the channel never plays freed music. A failed
    // load leaves music_ null.
    stop();
    if (music_) {
        g_mix.free_music(as_music(music_));
        music_ = nullptr;
    }
    music_ = g_mix.load_music(QFile::encodeName(path).constData());
    return music_ != nullptr;
}

void Mp3Player::play() {
    if (!available() || !music_) return;
    // Halting first makes play() start from the beginning even after a pause, rather than resume.
    g_mix.halt_music();
    g_mix.play_music(as_music(music_), 0);
}

void Mp3Player::pause() {
    if (available() && music_) g_mix.pause_music();
}

void Mp3Player::stop() {
    if (available() && music_) g_mix.halt_music();
}

void Mp3Player::unload() {
    stop();
    if (music_) g_mix.free_music(as_music(music_));
    music_ = nullptr;
}

bool Mp3Player::is_playing() const {
    // Mix_PlayingMusic still reports paused music as playing, so the paused check is what makes a
    // pause count as not playing.
    return available() && music_ && g_mix.playing_music() != 0 && g_mix.paused_music() == 0;
}

}  // namespace audio
