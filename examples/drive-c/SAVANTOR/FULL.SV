; SAVANTOR setup: FULL backup.
; Everything in C:\DATA goes into a new archive in C:\BACKUPS, which starts a
; new chain; the baseline is set, so the next DAILY or INCREMENTAL backup
; takes what changes from now on.
MODE=FULL
