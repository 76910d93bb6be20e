/*
 * Passes the command line to appMain, whose result becomes the exit status.
 */
#include "src/app.h"

int main(int argc, char** argv) { return appMain(argc, argv); }
