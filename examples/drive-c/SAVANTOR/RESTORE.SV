; SAVANTOR setup: RESTORE.
; The chain in C:\BACKUPS (the last FULL backup and every archive made
; after it, in order) is extracted into C:\RESTORED.
MODE=RESTORE
