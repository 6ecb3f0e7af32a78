#pragma once
// The audio backend of a device: every operation the engine's audio forwards goes to a static
// method of the engine's Java class com.quillora.engine.GameGlue, where the host plays it with
// the platform's players from its own package. Sounds are named as the app names them
// ("p1.mp3"), relative to the host's asset folder. The calls arrive on the engine's (GL)
// thread. The facade's rules (ids never reused, no resume after a stop) hold before a call
// gets here, so the Java side plays what it is told.
//
//   operation                 Java method            signature
//   preload the music         audioPreloadMusic      (Ljava/lang/String;)V
//   play the music            audioPlayMusic         (Ljava/lang/String;Z)V      name, loop
//   stop / pause / resume     audioStopMusic, audioPauseMusic, audioResumeMusic   ()V
//   the music's volume        audioSetMusicVolume    (F)V                        0 to 1
//   preload an effect         audioPreloadEffect     (Ljava/lang/String;)V
//   play an effect            audioPlayEffect        (ILjava/lang/String;Z)V     id, name, loop
//   stop one effect           audioStopEffect        (I)V                        id
//   stop every effect         audioStopAllEffects    ()V
//
// A method the Java side lacks is logged once ("jni: audio method NAME SIGNATURE is missing")
// and skipped; an exception it throws is logged and cleared.
#include <initializer_list>
#include <set>
#include <string>
#include <variant>

#include "engine/audio/Audio.hpp"

class JniAudioBackend : public eng::AudioBackend {
  public:
    static constexpr const char* kJavaClass = "com/quillora/engine/GameGlue";

    bool playsAssetNames() const override { return true; }
    void preloadMusic(const std::string& name) override;
    void playMusic(const std::string& name, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override;
    bool isMusicPlaying() const override { return music_ == Music::Playing; }
    void preloadEffect(const std::string& name) override;
    void playEffect(int id, const std::string& name, bool loop) override;
    void stopEffect(int id) override;
    void stopAllEffects() override;

  private:
    using Arg = std::variant<int, bool, float, std::string>;
    void call(const char* method, const char* signature, std::initializer_list<Arg> args);

    enum class Music { Stopped, Playing, Paused };
    Music music_ = Music::Stopped;
    std::set<std::string> missing_;  // methods already reported missing
};
