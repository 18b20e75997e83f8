#include "book/service/PGXUpdateEnv.h"

PGXUpdateEnv& PGXUpdateEnv::Default() {
    static PGXUpdateEnv env;
    return env;
}
