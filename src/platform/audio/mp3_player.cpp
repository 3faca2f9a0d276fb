#include "platform/audio/mp3_player.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <QFile>
#include <mutex>

#include "platform/log.h"

namespace audio {

namespace {

// Opened once for the process; SDL_mixer's music channel is process-wide as well.
bool open_device() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        QString why;
        // the program keeps its own signal handling
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = QString::fromUtf8(SDL_GetError());
        } else {
            Mix_Init(MIX_INIT_MP3);
            if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) why = QString::fromUtf8(Mix_GetError());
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
    if (music_) Mix_FreeMusic(as_music(music_));
}

bool Mp3Player::available() const { return open_device(); }

bool Mp3Player::load(const QString& path) {
    if (!available()) return false;
    stop();
    if (music_) {
        Mix_FreeMusic(as_music(music_));
        music_ = nullptr;
    }
    music_ = Mix_LoadMUS(QFile::encodeName(path).constData());
    return music_ != nullptr;
}

void Mp3Player::play() {
    if (!available() || !music_) return;
    Mix_HaltMusic();
    Mix_PlayMusic(as_music(music_), 0);
}

void Mp3Player::pause() {
    if (available() && music_) Mix_PauseMusic();
}

void Mp3Player::stop() {
    if (available() && music_) Mix_HaltMusic();
}

void Mp3Player::unload() {
    stop();
    if (music_) Mix_FreeMusic(as_music(music_));
    music_ = nullptr;
}

bool Mp3Player::is_playing() const {
    return available() && music_ && Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
}

}  // namespace audio
