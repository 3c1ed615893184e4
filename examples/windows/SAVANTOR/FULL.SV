; SAVANTOR sample setup: a FULL backup of drive C:, which starts a new chain.
MODE=FULL
