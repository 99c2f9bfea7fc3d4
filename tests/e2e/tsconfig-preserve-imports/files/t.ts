export type T = number;
console.log("t ran");
