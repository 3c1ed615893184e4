; SAVANTOR setup: DAILY backup (the archive bits are left alone).
; What changed in C:\DATA since the baseline (the last FULL or INCREMENTAL
; backup) goes into a new archive in C:\BACKUPS; the baseline is kept, so
; the next DAILY backup takes these changes again.
MODE=DAILY
