// Host calls that program code must not make: they go through pc/ instead
// (pc::dos::Printf, pc::dos::Open, pc::dos::GetEnv, pc::dos::Exit). Any use
// after this header is a compile error naming the call.
#pragma once

// Program targets define VEXLO_PROGRAM_CODE; tests and pc/ itself do not.
#ifdef VEXLO_PROGRAM_CODE

#define fopen(...) use_pc_dos_Open_not_fopen
#define freopen(...) use_pc_dos_Open_not_freopen
#define fclose(...) use_pc_dos_Close_not_fclose
#define fread(...) use_pc_dos_Read_not_fread
#define fwrite(...) use_pc_dos_Write_not_fwrite
#define fprintf(...) use_pc_dos_Printf_not_fprintf
#define printf(...) use_pc_dos_Printf_not_printf
#define puts(...) use_pc_dos_Puts_not_puts
#define putchar(...) use_pc_dos_PutChar_not_putchar
#define getchar(...) use_pc_bios_ReadKey_not_getchar
#define getenv(...) use_pc_dos_GetEnv_not_getenv
#define system(...) use_pc_dos_not_system
#define exit(...) use_pc_dos_Exit_not_exit
#endif  // VEXLO_PROGRAM_CODE
