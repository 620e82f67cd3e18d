// Placeholders for operations whose areas have not landed yet; each area removes its entry when it does.
#include "velmira.h"

namespace vp {

void velmira::end_run() {}
void velmira::show_waiting() {}
void velmira::update_history(std::int16_t& slot, bool& result) {
    (void)slot;
    result = false;
}
void velmira::ftp_close_session() {}
void velmira::ftp_abort() {}

}  // namespace vp
