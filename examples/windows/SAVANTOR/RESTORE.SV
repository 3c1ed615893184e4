; SAVANTOR sample setup: a RESTORE of drive C: from the backups.
MODE=RESTORE
