parvela_fuzz_target(cache chat foundation device_core)
