parvela_fuzz_target(backup chat foundation device_core)
