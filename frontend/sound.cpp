#include "frontend/sound.hpp"

#include "platform/audio/audio.hpp"
#include "platform/services/request_log.hpp"

namespace tillmark {

namespace {
void sound(const char* op, const char* clip) {
    RequestLog::instance().record("sound", op);
    Audio::playOneShot(clip);
}
}  // namespace

void Bgsoundscript::clicksoundplay() { sound("clicksoundplay", "click"); }
void Bgsoundscript::ringclickplayed() { sound("ringclickplayed", "ring"); }
void Bgsoundscript::completedsoundplayed() { sound("completedsoundplayed", "complete"); }
void Bgsoundscript::failedsoundplayed() { sound("failedsoundplayed", "failed"); }

void Bgsoundscript::describe(ClassBuilder<Bgsoundscript>& c) {
    c.method("clicksoundplay", &Bgsoundscript::clicksoundplay)
        .method("ringclickplayed", &Bgsoundscript::ringclickplayed)
        .method("completedsoundplayed", &Bgsoundscript::completedsoundplayed)
        .method("failedsoundplayed", &Bgsoundscript::failedsoundplayed);
}

TILLMARK_REGISTER(Bgsoundscript);

}  // namespace tillmark
