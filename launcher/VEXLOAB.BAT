@ECHO OFF
REM Runs VEXLOADI; when it has written the AutoCAD script VEXLO-A.SCR for a
REM drawing, starts AutoCAD on that script, which opens the drawing.
IF EXIST VEXLO-A.SCR DEL VEXLO-A.SCR
VEXLOADI %1 %2 %3 %4 %5 %6 %7 %8 %9
IF NOT EXIST VEXLO-A.SCR GOTO END
ACAD "" VEXLO-A
DEL VEXLO-A.SCR
:END
