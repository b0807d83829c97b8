fn not_a_type() {}
