/*
 * Parks the first scene in one heap object between the launch and the end of the intro movie.
 * create() stores it, PlayVideo() asks the host for the movie, and the host's report enters
 * through movieEndedByHost(), which runs the scene and deletes the object.
 */
#include "ANDROIDPlayMovie.hpp"

#include "JNItools.hpp"
#include "engine/Engine.hpp"
#include "engine/base/Log.hpp"

ANDROIDPlayMovie* ANDROIDPlayMovie::shared_ = nullptr;

ANDROIDPlayMovie* ANDROIDPlayMovie::create(const eng::Ptr<eng::Scene>& scene) {
    if (shared_) {
        eng::log("ANDROIDPlayMovie: a movie controller exists already, replacing it");
        discardPending();
    }
    shared_ = new ANDROIDPlayMovie(scene);
    return shared_;
}

void ANDROIDPlayMovie::PlayVideo() {
    JNItools::callJavaStaticVoidMathod("sendMSG_PlayVedio");
}

ANDROIDPlayMovie* ANDROIDPlayMovie::sharePlayer() {
    return shared_;
}

void ANDROIDPlayMovie::moviePlayEnd() {
    // Detach first: running the scene may call back into the host.
    if (shared_ == this) shared_ = nullptr;
    // The local takes over the reference, so the scene stays alive through runWithScene() whatever
    // happens to scene_ meanwhile.
    eng::Ptr<eng::Scene> scene = std::move(scene_);
    if (scene)
        eng::director().runWithScene(scene);
    else
        eng::log("ANDROIDPlayMovie: no scene to run after the movie");
    // No member may be touched after this, and a pointer kept from create() is dead.
    delete this;
}

void ANDROIDPlayMovie::removeMoviePlayer() {
    scene_.reset();
}

void ANDROIDPlayMovie::movieEndedByHost() {
    eng::log("########ANDROIDPlayMovie  removeMoviePlayer");
    if (!shared_) {
        eng::log("ANDROIDPlayMovie: no movie is playing, the movie end is ignored");
        return;
    }
    shared_->moviePlayEnd();
}

void ANDROIDPlayMovie::discardPending() {
    delete std::exchange(shared_, nullptr);
}
