/*
 * Counts worked cells and carries a level's progress through Prefs. Trigger scripts add to their
 * own count when a tool meets a tagged cell, then publish it under the key fasalkatti, which
 * DaanyCollider reads for its slider and label and overwrites while it fills. The stage under
 * allfollow drives the soil emitters and the markers, and completeBG is raised at the end of a
 * level unless failure is already set. Hall stands apart: it darkens the texture under it.
 */
#include "gameplay/field_work.hpp"

#include <algorithm>

#include "core/field_progress.hpp"
#include "core/keys.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/render/material.hpp"

namespace tillmark {

namespace {

bool failed() { return Prefs::getInt(keys::faileddd) == keys::kRaised; }

// The percent of a counter's own count, frozen once the level has failed.
void showPercent(const Handle<Text>& label, float count) {
    if (failed()) return;
    if (Text* t = label.get()) t->text = percentDoneText(count);
}

// Switches the cell's box off but leaves the cell in the scene. A CellLook on the cell takes this
// as the sign that it has been worked.
void disableBox(GameObject& cell) {
    if (auto* box = cell.getComponent<BoxCollider>()) box->setEnabled(false);
}

// A template because ClassBuilder is typed by the concrete script, while count belongs to the
// shared base.
template <class T>
void describeCount(ClassBuilder<T>& c) {
    c.field("count", &CellCounter::count);
}

}  // namespace

// Overwrites the shared value with this counter's whole count instead of adding to it, so the last
// counter to publish is the one that shows.
void CellCounter::publish() const { Prefs::setFloat(keys::fasalkatti, count); }

void CutCounter::onTriggerEnter(Collider& other) {
    GameObject& cell = other.gameObject();
    // An object has one tag, so a cell counts once; it goes at the end of the frame.
    if (cell.compareTag("CubeCollider")) {
        count += 1;
        publish();
        destroy(cell);
    }
    if (cell.compareTag("fasal")) {
        count += 1;
        publish();
        destroy(cell);
    }
}

void BladeColliderScript::describe(ClassBuilder<BladeColliderScript>& c) { describeCount(c); }
void fasalColliderScript::describe(ClassBuilder<fasalColliderScript>& c) { describeCount(c); }

void hallcolliderscript::onTriggerEnter(Collider& other) {
    GameObject& cell = other.gameObject();
    if (!cell.compareTag("plough")) return;
    // Destroying the cell below is what keeps it from being counted again.
    count += 1;
    publish();
    destroy(cell);
}

void hallcolliderscript::update() { showPercent(tt, count); }

void hallcolliderscript::describe(ClassBuilder<hallcolliderscript>& c) {
    describeCount(c);
    c.field("tt", &hallcolliderscript::tt);
}

void seedplant::onTriggerEnter(Collider& other) {
    GameObject& cell = other.gameObject();
    if (!cell.compareTag("plough")) return;
    count += 1;
    // The cell stays in the scene, so its box goes off to keep a second pass from counting it and
    // planting on it twice.
    disableBox(cell);
    if (GameObject* plant = myPLANT.get()) instantiate(*plant, cell.transform().position(), Quat::identity());
    publish();
}

void seedplant::describe(ClassBuilder<seedplant>& c) {
    describeCount(c);
    c.field("myPLANT", &seedplant::myPLANT);
}

void sprayColliderScript::onTriggerEnter(Collider& other) {
    GameObject& cell = other.gameObject();
    if (!cell.compareTag("plough")) return;
    count += 1;
    // As with the seeds, the cell remains and only its box stops it from counting again.
    disableBox(cell);
    publish();
}

void sprayColliderScript::update() { showPercent(tt, count); }

void sprayColliderScript::describe(ClassBuilder<sprayColliderScript>& c) {
    describeCount(c);
    c.field("tt", &sprayColliderScript::tt);
}

// Touches at most kEmitters entries, however long the list is, and passes over empty handles.
void KhetCollisionScript::emit(bool on) {
    for (std::size_t i = 0; i < p.size() && i < kEmitters; ++i)
        if (ParticleSystem* s = p[i].get()) s->setEmission(on);
}

void KhetCollisionScript::start() { emit(false); }

void KhetCollisionScript::onTriggerEnter(Collider& other) {
    if (other.gameObject().compareTag("plough")) emit(true);
}

// Runs every frame, so emitters switched on by a cell met after the work is done go off again.
void KhetCollisionScript::update() {
    if (Prefs::getInt(keys::allfollow) == keys::kPhaseDone) emit(false);
}

void KhetCollisionScript::describe(ClassBuilder<KhetCollisionScript>& c) { c.field("p", &KhetCollisionScript::p); }

// onett is true while nothing is filling, and onettvv turns true once completion has been booked.
// Both are set here, whatever values the fields held before.
void DaanyCollider::start() {
    onett = true;
    onettvv = false;
    if (ParticleSystem* s = p.get()) s->setEmission(false);
}

void DaanyCollider::onTriggerEnter(Collider& other) {
    GameObject& o = other.gameObject();
    // Either part of the rig may arrive first, so both tags start the filling.
    if (!o.compareTag("Player") && !o.compareTag("troly")) return;
    onett = false;
    setActive(playertractor, false);
    setActive(blackonn, true);
    setActive(tractorwithtrolley, true);
}

void DaanyCollider::update() {
    // Read before this frame's step is published below, so the slider and label show the progress
    // stored up to the previous frame.
    float done = Prefs::getFloat(keys::fasalkatti);
    if (GameObject* o = slidd.get())
        if (auto* slider = o->getComponent<Slider>()) slider->setValue(done);
    if (Text* t = danye.get()) t->text = percentDoneText(done);
    // A fixed amount a frame, not scaled by time.
    if (timecheck <= kFieldCells && !onett) {
        timecheck += kFillPerFrame;
        if (ParticleSystem* s = p.get()) s->setEmission(true);
        Prefs::setFloat(keys::fasalkatti, timecheck);
    }
    // Not an else: the frame that reaches the full amount has just turned the stream on above, and
    // this turns it off again.
    if (timecheck >= kFieldCells) {
        Prefs::setFloat(keys::fasalkatti, timecheck);
        onett = true;
        if (ParticleSystem* s = p.get()) s->setEmission(false);
        // This block is entered on every frame once full, so the flag keeps completeGO from being
        // booked more than once.
        if (!onettvv) {
            onettvv = true;
            invokeAfter(1.0, &DaanyCollider::completeGO);
        }
    }
}

void DaanyCollider::completeGO() {
    // Asked when the delay is over, so a failure during that last second still blocks the
    // completion.
    if (failed()) return;
    Prefs::setInt(keys::completeBG, keys::kRaised);
    Prefs::setInt(keys::fieldRipe, keys::kConsumed);
}

void DaanyCollider::describe(ClassBuilder<DaanyCollider>& c) {
    c.field("p", &DaanyCollider::p)
        .field("timecheck", &DaanyCollider::timecheck)
        .field("playertractor", &DaanyCollider::playertractor)
        .field("tractorwithtrolley", &DaanyCollider::tractorwithtrolley)
        .field("blackonn", &DaanyCollider::blackonn)
        .field("slidd", &DaanyCollider::slidd)
        .field("danye", &DaanyCollider::danye)
        .field("onett", &DaanyCollider::onett)
        .field("onettvv", &DaanyCollider::onettvv)
        .method("completeGO", &DaanyCollider::completeGO);
}

void Particlecollision::start() { setActive(daany, false); }

void Particlecollision::onParticleCollision(GameObject& other) {
    if (!other.compareTag("troly")) return;
    if (GameObject* grain = findObject("Daany")) {
        if (auto* stream = grain->getComponent<ParticleSystem>()) {
            stream->startSize -= 0.1f;
            // Each hit takes 0.1 off the size: from 0.45 the third hit gives 0.15, which is under
            // the limit, and the grain object is replaced by daany.
            if (stream->startSize < 0.2f) {
                setActive(daany, true);
                invokeAfter(0.0, &Particlecollision::release);
                destroy(*grain);
            }
        }
    }
    // Every hit holds the vehicle a little longer under the stream.
    invokeAfter(0.2, &Particlecollision::stoped);
}

void Particlecollision::stoped() {
    if (GameObject* o = findObject("Tractor"))
        if (auto* rb = o->getComponent<Rigidbody>()) rb->setConstraints(RigidbodyConstraints::FreezeAll);
}

void Particlecollision::release() {
    if (GameObject* o = findObject("Player"))
        if (auto* rb = o->getComponent<Rigidbody>()) rb->setConstraints(RigidbodyConstraints::None);
}

void Particlecollision::describe(ClassBuilder<Particlecollision>& c) {
    c.field("daany", &Particlecollision::daany)
        .method("stoped", &Particlecollision::stoped)
        .method("release", &Particlecollision::release);
}

void TractorColliderwithHall::onTriggerEnter(Collider& other) {
    // The failure test comes before onetime is cleared, so a checkpoint met after a failure does
    // not use up the single go.
    if (!other.gameObject().compareTag("CheckPoint") || failed() || !onetime) return;
    onetime = false;
    Prefs::setInt(keys::completeBG, keys::kRaised);
}

void TractorColliderwithHall::describe(ClassBuilder<TractorColliderwithHall>& c) {
    c.field("onetime", &TractorColliderwithHall::onetime);
}

void Beforeaftercheck::start() {
    setActive(beforec, false);
    setActive(afterc, false);
}

// Sets the three markers from the row of the current stage, again on each frame. A stage with no
// row changes nothing, so the markers stay as the last known stage left them.
void Beforeaftercheck::update() {
    struct Shown {
        int stage;
        bool first, before, after;
    };
    static constexpr Shown table[] = {
        {keys::kPhaseTakeTool, true, false, false},
        {keys::kPhaseToField, false, true, false},
        {keys::kPhaseWorking, false, false, false},
        {keys::kPhaseDone, false, false, true},
    };
    int stage = Prefs::getInt(keys::allfollow);
    for (const Shown& s : table) {
        if (s.stage != stage) continue;
        setActive(firstc, s.first);
        setActive(beforec, s.before);
        setActive(afterc, s.after);
    }
}

void Beforeaftercheck::describe(ClassBuilder<Beforeaftercheck>& c) {
    c.field("beforec", &Beforeaftercheck::beforec).field("afterc", &Beforeaftercheck::afterc).field("firstc", &Beforeaftercheck::firstc);
}

// Looks along its own down direction and marks the texture it meets: every level it handles is
// darkened, then the texel at the hit is set to black. This happens on each frame with a hit, and
// a missing renderer, material or texture ends it early.
void Hall::update() {
    // Cleared first, so that a miss does not leave the previous frame's hit in the member.
    hit = {};
    Transform& t = transform();
    if (!Physics::raycast(t.position(), -t.up(), hit)) return;
    // A collider with a rigidbody stands for the body's object, which is where the renderer is
    // then looked for.
    GameObject* target = hit.rigidbody ? &hit.rigidbody->gameObject() : hit.gameObject;
    auto* renderer = target ? target->getComponent<Renderer>() : nullptr;
    if (!renderer || !renderer->activeMaterial()) return;
    std::shared_ptr<Texture2D> tex = renderer->material().mainTexture();
    if (!tex) return;
    const Color32 black{0, 0, 0, 255};
    // Stops at the smallest of the set count, three levels and the levels the texture has.
    for (int m = 0; m < mipmapCount && m < 3 && m < tex->mipmapCount(); ++m) {
        std::vector<Color32> pixels = tex->getPixels32(m);
        // A third of the way toward black, as a colour lerp with factor 0.33.
        auto toward = [](std::uint8_t from, std::uint8_t to) {
            return static_cast<std::uint8_t>(static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * 0.33f);
        };
        // The cast drops the fraction, so 10 becomes 6.7 and then 6, and 1 reaches 0. Alpha moves
        // toward 255, so an opaque pixel stays opaque.
        for (Color32& px : pixels) px = {toward(px.r, black.r), toward(px.g, black.g), toward(px.b, black.b), toward(px.a, black.a)};
        tex->setPixels32(pixels, m);
    }
    // Texture coordinates are fractions of the size: 0.5 on a texture 256 wide is column 128.
    int x = static_cast<int>(hit.textureCoord.x * static_cast<float>(tex->width()));
    int y = static_cast<int>(hit.textureCoord.y * static_cast<float>(tex->height()));
    tex->setPixel(x, y, black);
    tex->apply();
}

void Hall::describe(ClassBuilder<Hall>& c) { c.field("mipmapCount", &Hall::mipmapCount); }

TILLMARK_REGISTER(BladeColliderScript);
TILLMARK_REGISTER(fasalColliderScript);
TILLMARK_REGISTER(hallcolliderscript);
TILLMARK_REGISTER(seedplant);
TILLMARK_REGISTER(sprayColliderScript);
TILLMARK_REGISTER(KhetCollisionScript);
TILLMARK_REGISTER(DaanyCollider);
TILLMARK_REGISTER(Particlecollision);
TILLMARK_REGISTER(TractorColliderwithHall);
TILLMARK_REGISTER(Beforeaftercheck);
TILLMARK_REGISTER(Hall);

}  // namespace tillmark
