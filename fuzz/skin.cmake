parvela_fuzz_target(skin toolkit)
