type P = *u8;
