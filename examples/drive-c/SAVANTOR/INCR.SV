; SAVANTOR setup: INCREMENTAL backup, added to the last FULL backup.
; What changed in C:\DATA since the baseline (the last FULL or INCREMENTAL
; backup) goes into a new archive of the chain in C:\BACKUPS; the baseline
; moves on to now.
MODE=INCREMENTAL
