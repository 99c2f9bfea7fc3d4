import { T } from "./t";
let x: T;
console.log(x);
