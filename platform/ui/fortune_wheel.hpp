#pragma once
// A wheel of fortune on the canvas. Its object's image shows the sectors, one
// colour each, and the wheel turns that image; the sectors' labels, the
// pointer at the top and the lamps round the rim are drawn over it. A spin
// picks the landing sector at once, each sector equally likely (the run's
// random source), turns the wheel several times over and slows it down onto
// that sector; when it comes to rest, that sector's hit notification fires,
// once per spin.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/render/texture.hpp"

namespace tillmark {

class FortuneWheel : public Script {
public:
    std::vector<std::string> sectorLabels;  // clockwise from the top, one per sector
    std::vector<Color> sectorColors;        // repeated round the wheel
    std::vector<MethodBinding> sectorHits;  // sector i's hit notification
    float spinSeconds = 5;                  // from the press to rest
    int turns = 4;                          // whole turns before the landing one
    int lampCount = 16;

    void start() override;
    void update() override;
    void onGui() override;
    // The spin button; a press while the wheel turns is ignored.
    void Spin();

    bool spinning() const { return spinning_; }
    // The sector the last spin chose; -1 before the first.
    int landingSector() const { return landing_; }
    // The sector under the pointer now.
    int sectorUnderPointer() const;
    // Degrees the wheel is turned clockwise from its rest at the start.
    double angle() const { return angle_; }
    std::size_t sectorCount() const { return sectorLabels.size(); }
    // Wheel angle of the middle of a sector under the pointer, in 0..360.
    double sectorCentre(int sector) const;

    static void describe(ClassBuilder<FortuneWheel>& c);

private:
    void paintDisc();
    void land();

    std::shared_ptr<Texture2D> disc_, pointer_, lamp_;
    bool spinning_ = false;
    int landing_ = -1;
    double angle_ = 0;  // clockwise degrees
    double from_ = 0, to_ = 0, elapsed_ = 0;
    double landedAt_ = 0;  // real time of the last landing
};

// How far a spin has come (0..1) after a share of its time: quick at first,
// slowing smoothly to rest.
double wheelEaseOut(double t);

}  // namespace tillmark
