/*
 * Reflects the rail's length and its three pieces under their field names.
 */
#include "gameplay/Railway.h"

void Railway::Reflect(eng::FieldVisitor& v) {
    v("railwayLength", railwayLength);
    v("railwayBody", railwayBody);
    v("railwayHead1", railwayHead1);
    v("railwayHead2", railwayHead2);
}
