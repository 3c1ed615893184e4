@echo off
rem SAVANTOR sample RESTORE: stands in for the real tool's RESTORE command, so
rem that the menu can be tried before the tool is installed. It restores
rem nothing: it shows the setup file the menu put in place, adds it to
rem SAMPLE.LOG beside it, and waits for a key so that its text stays in view.
echo SAVANTOR sample RESTORE in %CD%, with this STARTUP.SV:
type STARTUP.SV
echo.
echo This sample restores nothing. The real tool's RESTORE command (RESTORE.EXE,
echo RESTORE.COM or RESTORE.BAT) goes in C:\SAVANTOR in place of this file.
echo RESTORE>>SAMPLE.LOG
type STARTUP.SV>>SAMPLE.LOG
echo.
pause
