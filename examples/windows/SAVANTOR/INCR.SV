; SAVANTOR sample setup: an INCREMENTAL backup, added to the last FULL one.
MODE=INCREMENTAL
