// Placeholder source for a subsystem folder that holds no logic yet.
