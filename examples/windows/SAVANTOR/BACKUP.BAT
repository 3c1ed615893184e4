@echo off
rem SAVANTOR sample BACKUP: stands in for the real tool's BACKUP command, so
rem that the menu can be tried before the tool is installed. It backs up
rem nothing: it shows the setup file the menu put in place, adds it to
rem SAMPLE.LOG beside it, and waits for a key so that its text stays in view.
echo SAVANTOR sample BACKUP in %CD%, with this STARTUP.SV:
type STARTUP.SV
echo.
echo This sample backs up nothing. The real tool's BACKUP command (BACKUP.EXE,
echo BACKUP.COM or BACKUP.BAT) goes in C:\SAVANTOR in place of this file.
echo BACKUP>>SAMPLE.LOG
type STARTUP.SV>>SAMPLE.LOG
echo.
pause
