#pragma once
// The sound-effects singleton: short clips, each played once on top of
// whatever is playing. It survives scene loads.
#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"

namespace tillmark {

class Bgsoundscript : public SingletonScript<Bgsoundscript> {
public:
    void awake() override { claimSingleton(); }
    void clicksoundplay();
    void ringclickplayed();
    void completedsoundplayed();
    void failedsoundplayed();
    static void describe(ClassBuilder<Bgsoundscript>& c);
};

}  // namespace tillmark
