// Every header of pc/ but pc.h includes this first, so that a program file
// that includes any other header of pc/ does not compile: program code sees
// the PC through pc/pc.h alone. It checks at every include.
#if defined(VEXLO_PROGRAM_CODE) && !defined(VEXLO_INSIDE_PC_H)
#error "program code includes pc/pc.h and no other header of pc/"
#endif
