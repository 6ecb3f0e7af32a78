#pragma once
// Holds the first scene while the host plays the intro movie. At most one controller exists,
// from the launch until the movie's end; sharePlayer() refers to it meanwhile.
#include "engine/base/Ref.hpp"
#include "engine/scene/Scene.hpp"

class ANDROIDPlayMovie {
  public:
    // A new controller holding (a reference to) `scene`; it becomes sharePlayer(). A controller
    // that already exists is replaced (its scene released) with a log line.
    static ANDROIDPlayMovie* create(const eng::Ptr<eng::Scene>& scene);
    // Asks the host to play the intro movie ("sendMSG_PlayVedio").
    static void PlayVideo();
    static ANDROIDPlayMovie* sharePlayer();

    // Runs the held scene as the director's first scene, then deletes this controller and
    // empties sharePlayer(). A controller without a scene just goes away.
    void moviePlayEnd();
    // Releases the held scene.
    void removeMoviePlayer();

    // The host reported the movie's end: moviePlayEnd() on the current controller. With no
    // controller (a second report, or one before the launch) it logs and changes nothing.
    static void movieEndedByHost();
    // Deletes a controller whose movie never ended (the app is being torn down).
    static void discardPending();

  private:
    explicit ANDROIDPlayMovie(const eng::Ptr<eng::Scene>& scene) : scene_(scene) {}
    ~ANDROIDPlayMovie() = default;

    eng::Ptr<eng::Scene> scene_;
    static ANDROIDPlayMovie* shared_;
};
