# The Windows release: placeholder until the dist target is written.
