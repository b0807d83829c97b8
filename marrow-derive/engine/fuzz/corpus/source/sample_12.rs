pub union U { a: u8 }
