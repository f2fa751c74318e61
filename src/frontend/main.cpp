/*
 * Hands the command line to kesta_main() without a platform start argument, and returns its
 * status.
 */
#include "frontend/frontend.h"

int main(int argc, char **argv)
{
    return kesta_main(argc, argv, nullptr);
}
