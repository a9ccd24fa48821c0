// Host calls that program code must not make: they go through pc/ instead
// (pc::dos::Printf, pc::dos::Open, pc::dos::Delete, pc::dos::GetEnv,
// pc::dos::Alloc, pc::dos::Exit). Any use after this header is a compile
// error naming the call. pc/pc.h includes it last, after every library
// header a program may use; program code includes no other.
#pragma once

// Program targets define VEXLO_PROGRAM_CODE; tests and pc/ itself do not.
#ifdef VEXLO_PROGRAM_CODE

// Files and standard streams.
#define fopen(...) use_pc_dos_Open_not_fopen
#define freopen(...) use_pc_dos_Open_not_freopen
#define fclose(...) use_pc_dos_Close_not_fclose
#define fread(...) use_pc_dos_Read_not_fread
#define fwrite(...) use_pc_dos_Write_not_fwrite
#define fprintf(...) use_pc_dos_Printf_not_fprintf
#define printf(...) use_pc_dos_Printf_not_printf
#define puts(...) use_pc_dos_Puts_not_puts
#define fputs(...) use_pc_dos_Puts_not_fputs
#define fputc(...) use_pc_dos_PutChar_not_fputc
#define putchar(...) use_pc_dos_PutChar_not_putchar
#define getchar(...) use_pc_bios_ReadKey_not_getchar
#define perror(...) use_pc_dos_Puts_not_perror
#define remove(...) use_pc_dos_Delete_not_remove
#define rename(...) use_pc_dos_Rename_not_rename
#define tmpfile(...) use_pc_dos_Create_not_tmpfile
#define tmpnam(...) use_pc_dos_Create_not_tmpnam
#undef stdin
#undef stdout
#undef stderr
#define stdin use_pc_bios_ReadKey_not_stdin
#define stdout use_pc_dos_Puts_not_stdout
#define stderr use_pc_dos_Puts_not_stderr

// The process: its environment, its end, its signals and threads.
#define getenv(...) use_pc_dos_GetEnv_not_getenv
#define system(...) use_pc_dos_not_system
#define exit(...) use_pc_dos_Exit_not_exit
#define abort(...) use_pc_dos_Exit_not_abort
#define signal(...) use_pc_SetVector_not_signal
#define raise(...) use_pc_Int86_not_raise
#define async(...) use_the_program_loop_not_async

// Memory: the far heap is counted against the PC's memory.
#define malloc(...) use_pc_dos_Alloc_not_malloc
#define calloc(...) use_pc_dos_AllocZeroed_not_calloc
#define realloc(...) use_pc_dos_Alloc_not_realloc

#endif  // VEXLO_PROGRAM_CODE
