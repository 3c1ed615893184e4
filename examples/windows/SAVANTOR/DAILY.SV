; SAVANTOR sample setup: a DAILY backup, which leaves the archive bits alone.
MODE=DAILY
